"""Each option's rule, read from the library's table, refuses the same bad
value through every face: the host command with its own text, the shell
tool with the command's text (or, for the tool's own options, its wording),
and Python with the argument's name and the value it got."""
import subprocess

import numpy as np
import pytest

import emd_c
from emd_c import _native
from host_oracle import build_dir

Rule = _native.Argument
N = 64
X = np.sin(np.arange(N) * 0.7) + np.arange(N) / N
Z = X * np.exp(0.3j * np.arange(N))
ROWS = np.vstack([X, np.ones(N)])

# rule, bad value, host command and its arguments (None: an empty matrix),
# the tool's options ("z": on the complex signal; None: no such option),
# the Python call and the name it gives the argument.
CASES = [
    (Rule.threshold, 1.5, ("emdc", [None, X, 1.5]), ["--stop", "1.5"],
     lambda: emd_c.emd(X, stop=1.5), "emd", "threshold"),
    (Rule.tolerance, np.nan, ("cemdc", [None, Z, [0.1, np.nan]]), ["z", "--stop", "0.1,nan"],
     lambda: emd_c.cemd(Z, stop=(0.1, np.nan)), "cemd", "tolerance"),
    (Rule.iterations, 0, ("eemdc", [None, X, None, None, 0]), ["--method", "eemd", "--iterations", "0"],
     lambda: emd_c.eemd(X, iterations=0), "eemd", "iterations"),
    # Python's iterations keep the rule above; the _fix commands keep their own.
    (Rule.real_command_iterations, 2.5, ("emdc_fix", [None, X, 2.5]), ["--iterations", "2.5"], None, None,
     "iterations"),
    (Rule.complex_command_iterations, -3, ("cemdc2_fix", [None, Z, -3]),
     ["z", "--command", "cemdc2_fix", "--iterations", "-3"], None, None, "iterations"),
    (Rule.nb_imfs, 1.5, ("emdc", [None, X, None, 1.5]), ["--nb-imfs", "1.5"],
     lambda: emd_c.emd(X, nb_imfs=1.5), "emd", "nb_imfs"),
    (Rule.ensemble_nb_imfs, -1, ("ceemdanc", [None, X, None, None, None, -1]),
     ["--method", "ceemdan", "--nb-imfs", "-1"], lambda: emd_c.ceemdan(X, nb_imfs=-1), "ceemdan", "nb_imfs"),
    (Rule.nbphases, 0, ("cemdc", [None, Z, None, None, 0]), ["z", "--nbphases", "0"],
     lambda: emd_c.cemd(Z, nbphases=0), "cemd", "nbphases"),
    (Rule.noise, np.inf, ("eemdc", [None, X, np.inf]), ["--method", "eemd", "--noise", "inf"],
     lambda: emd_c.eemd(X, noise=np.inf), "eemd", "noise"),
    (Rule.ensemble, 0, ("eemdc", [None, X, None, 0]), ["--method", "eemd", "--ensemble", "0"],
     lambda: emd_c.eemd(X, ensemble=0), "eemd", "ensemble"),
    (Rule.seed, 0.5, ("ceemdanc", [None, X, None, None, None, None, 0.5]), ["--method", "ceemdan", "--seed", "0.5"],
     lambda: emd_c.ceemdan(X, seed=0.5), "ceemdan", "seed"),
    (Rule.nb_freq, 0, ("hhspectrumc", [None, ROWS, 0]), None,
     lambda: emd_c.hilbert_spectrum(ROWS, nb_freq=0), "hilbert_spectrum", "nb_freq"),
    (Rule.fmax, np.inf, ("hhspectrumc", [None, ROWS, None, 0.0, np.inf]), None,
     lambda: emd_c.hilbert_spectrum(ROWS, fmin=0.0, fmax=np.inf), "hilbert_spectrum", "fmax"),
    (Rule.sd, -0.1, None, ["--criterion", "cauchy", "--sd", "-0.1"],
     lambda: emd_c.emd(X, criterion="cauchy", sd=-0.1), "emd", "sd"),
    # The tool spells these --s-number and --max-iterations.
    (Rule.s_number, 0, None, None, lambda: emd_c.emd(X, criterion="s_number", s_number=0), "emd", "s_number"),
    (Rule.max_iterations, 0, None, None, lambda: emd_c.EMD(max_iterations=0).decompose(X), "EMD",
     "max_iterations"),
    (Rule.threads, 1.5, None, ["--threads", "1.5"], None, None, "threads"),
    (Rule.nb_time, -1, None, None, lambda: emd_c.hilbert_spectrum(ROWS, nb_time=-1), "hilbert_spectrum", "nb_time"),
    (Rule.mask_frequency, -1, None, ["--masks", "-1"], lambda: emd_c.mask_sift(X, masks=-1), "mask_sift", "masks"),
    # The tool spells these --mask-amplitude and --mask-phases.
    (Rule.mask_amplitude, -1, None, None, lambda: emd_c.mask_sift(X, masks=0.1, amplitude=-1), "mask_sift",
     "amplitude"),
    (Rule.mask_phases, 1, None, None, lambda: emd_c.MaskSift(phases=1).decompose(X), "MaskSift", "phases"),
    (Rule.fs, 0, None, None, lambda: emd_c.mask_sift(X, fs=0), "mask_sift", "fs"),
]


@pytest.fixture(scope="module")
def signals(tmp_path_factory):
    folder = tmp_path_factory.mktemp("signals")
    np.savetxt(folder / "x.csv", X[:, None], delimiter=",")
    np.savetxt(folder / "z.csv", np.column_stack([np.arange(N), Z.real, Z.imag]), delimiter=",")
    return folder


def tool(folder, options):
    complex_signal = options[:1] == ["z"]
    args = options[1:] if complex_signal else options
    done = subprocess.run([str(build_dir() / "tools" / "emd" / "emd"), "--quiet", *args,
                           str(folder / ("z.csv" if complex_signal else "x.csv"))], capture_output=True, text=True)
    return done.returncode, done.stderr.splitlines()[0]


@pytest.mark.parametrize("rule,value,command,options,call,fname,name", CASES, ids=[str(c[0]) for c in CASES])
def test_every_face_refuses_by_the_rule(host, signals, rule, value, command, options, call, fname, name):
    host_text = _native.option_host_text(rule, value)
    if command is not None:
        rows, message = host.run(command[0], *command[1])
        assert rows is None, "the command took the value"
        assert message.removeprefix(command[0] + ": ") == host_text
    if options is not None:
        status, first_line = tool(signals, options)
        if host_text:
            # The tool quotes the command that would judge the value.
            assert status == 3 and first_line.endswith(": " + host_text.rstrip("\n")), first_line
        else:
            assert status == 2 and first_line == "emd: " + _native.option_refusal(rule, value, "--" + name)
    if call is not None:
        with pytest.raises(ValueError) as raised:
            call()
        assert str(raised.value) == f"{fname}: {_native.option_refusal(rule, value, name)}"
