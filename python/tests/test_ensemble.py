"""eemd and ceemdan: the rows of eemdc and ceemdanc to the bit, the same
bits on any number of threads, the commands' messages, and Ctrl-C."""
import _thread
import threading

import numpy as np
import pytest

import emd_c
from host_oracle import refused_alike

COMMANDS = {"eemd": "eemdc", "ceemdan": "ceemdanc"}
POSITIONS = ["noise", "ensemble", "iterations", "nb_imfs", "seed", "nbphases"]


def host_args(kwargs):
    """T, X, then the optional arguments in the commands' positions, empty
    matrices (the defaults) for gaps; nb_imfs 0 is the default count."""
    values = [kwargs.get(name) for name in POSITIONS]
    if values[3] is not None and not isinstance(values[3], str) and np.size(values[3]) == 1 and values[3] == 0:
        values[3] = None
    while values and values[-1] is None:
        values.pop()
    return [kwargs.get("t"), kwargs["x"], *values]


def same_bits(a, b):
    return a.shape == b.shape and a.dtype == b.dtype and a.tobytes() == b.tobytes()


rng = np.random.default_rng(11)
i300 = np.arange(300)
REAL = np.sin(2 * np.pi * i300 / 25) + 0.6 * np.sin(2 * np.pi * i300 / 6) + i300 / 300
UNEVEN_T = np.cumsum(rng.uniform(0.3, 1.7, 300))
PLANE = np.exp(1j * i300 / 6) + 0.5 * np.exp(-1j * i300 / 2.5) + i300 / 300
CASES = []
for fname in COMMANDS:
    for seed in [0, 123456789]:
        CASES += [
            (fname, "real", dict(x=REAL, ensemble=12, seed=seed)),
            (fname, "complex", dict(x=PLANE, ensemble=12, seed=seed)),
        ]
    CASES += [
        (fname, "real, the defaults", dict(x=REAL)),
        (fname, "real, uneven instants, every option",
         dict(x=REAL, t=UNEVEN_T, noise=0.5, ensemble=7, iterations=4, nb_imfs=3, seed=2**53)),
        (fname, "complex, 6 directions, more IMFs than the samples allow",
         dict(x=PLANE, ensemble=5, nb_imfs=40, seed=3, nbphases=6)),
        (fname, "one sample", dict(x=[2.5], ensemble=4)),
    ]


@pytest.mark.parametrize("fname,name,kwargs", CASES, ids=[f"{c[0]}: {c[1]}" for c in CASES])
def test_rows_are_the_commands_rows(host, fname, name, kwargs):
    expected, expected_counts = host.run(COMMANDS[fname], *host_args(kwargs))
    assert expected is not None, expected_counts
    imfs, counts = getattr(emd_c, fname)(**kwargs)
    assert same_bits(imfs, expected)
    assert counts.tolist() == expected_counts.tolist()


@pytest.mark.parametrize("fname", list(COMMANDS))
@pytest.mark.parametrize("x", [REAL, PLANE], ids=["real", "complex"])
def test_the_same_bits_on_one_and_four_threads(fname, x):
    call = getattr(emd_c, fname)
    one, counts = call(x, ensemble=16, seed=5, threads=1)
    four, counts4 = call(x, ensemble=16, seed=5, threads=4)
    assert same_bits(one, four) and counts.tolist() == counts4.tolist()
    # And the seed matters: another gives other rows.
    assert not same_bits(one, call(x, ensemble=16, seed=6, threads=4)[0])


X5 = [0.0, 1.0, -1.0, 2.0, 0.5]
Z5 = np.array(X5) * (1 - 1j)
ERRORS = [
    # fname, arguments, exception
    ("eemd", dict(x=[]), ValueError),
    ("eemd", dict(x="abc"), TypeError),
    ("eemd", dict(x=np.ones((2, 3))), ValueError),
    ("eemd", dict(x=X5, t=[0, 1, 2]), ValueError),
    ("eemd", dict(x=X5, t=np.arange(5) * 1j), TypeError),
    ("eemd", dict(x=X5, noise=0.0), ValueError),
    ("eemd", dict(x=X5, noise=np.inf), ValueError),
    ("eemd", dict(x=X5, noise=[0.1, 0.2]), ValueError),
    ("eemd", dict(x=X5, noise="a lot"), TypeError),
    ("eemd", dict(x=X5, ensemble=0), ValueError),
    ("eemd", dict(x=X5, ensemble=2.5), ValueError),
    ("ceemdan", dict(x=X5, iterations=0), ValueError),
    ("ceemdan", dict(x=X5, iterations=2.0**31), ValueError),
    ("ceemdan", dict(x=X5, nb_imfs=-1), ValueError),
    ("ceemdan", dict(x=X5, seed=-1), ValueError),
    ("ceemdan", dict(x=X5, seed=2.0**53 + 2), ValueError),
    ("ceemdan", dict(x=X5, seed=0.5), ValueError),
    ("ceemdan", dict(x=X5, nbphases=3), ValueError),
    ("ceemdan", dict(x=Z5, nbphases=0), ValueError),
    ("eemd", dict(x=Z5, nbphases=[2, 3]), ValueError),
    ("eemd", dict(x=X5, t=[0, 1, 1, 2, 3]), ValueError),
    # The first problem in the commands' order is the one reported.
    ("eemd", dict(x=X5, t=[4, 3, 2, 1, 0], seed=-1), ValueError),
    ("ceemdan", dict(x=[], t=[0, 1], noise=-1), ValueError),
]


@pytest.mark.parametrize("fname,kwargs,error", ERRORS, ids=[f"{e[0]}-{k}" for k, e in enumerate(ERRORS)])
def test_errors_refuse_what_the_commands_refuse(host, fname, kwargs, error):
    rows, message = host.run(COMMANDS[fname], *host_args(kwargs))
    assert rows is None, "the command accepted these arguments"
    with pytest.raises(error) as raised:
        getattr(emd_c, fname)(**kwargs)
    assert refused_alike(fname, message, str(raised.value)), (message, str(raised.value))


def test_whole_seeds_are_taken_exactly():
    # 2^53 + 1 is no double: as a Python integer it is refused, not rounded to 2^53.
    with pytest.raises(ValueError, match="^eemd: seed must be at most 9007199254740992, got 9007199254740993$"):
        emd_c.eemd(REAL, seed=2**53 + 1)
    same = [emd_c.eemd(REAL, ensemble=4, seed=s)[0].tobytes() for s in (2**53, np.uint64(2**53), 2.0**53)]
    assert same[0] == same[1] == same[2]


def test_ctrl_c_stops_an_ensemble(watchdog):
    x = np.random.default_rng(2).standard_normal(20_000)
    timer = threading.Timer(0.2, _thread.interrupt_main)
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            emd_c.ceemdan(x, ensemble=10**6, threads=2)
    finally:
        timer.cancel()
    assert emd_c.eemd(x[:500], ensemble=2)[0].shape[1] == 500  # the module still works
