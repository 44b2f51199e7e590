// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// hhtc and hhspectrumc: the instantaneous amplitude and frequency of known
// signals (by each METHOD of hhtc), the spectrum's shape and axes, the
// white-noise test of imf_significance, and the exact messages of bad
// arguments; hht_plot is loaded with the toolbox and checks its arguments.

n = 1000;
t = (0:n-1) / 100;                       // 100 samples per unit of t
mid = 251:750;                           // away from the ends

// A tone of amplitude 2 at 3.3 cycles per unit, and a residue.
imf = [2 * cos(2 * %pi * 3.3 * t + 0.2); 0.1 * t];
[amp, freq] = hhtc(t, imf);
assert_checkequal(size(amp), [1, n]);
assert_checkequal(size(freq), [1, n]);
assert_checkalmostequal(amp(mid), 2 * ones(1, 500), 2e-3);
assert_checkalmostequal(freq(mid), 3.3 * ones(1, 500), 2e-3);
assert_checkequal(hhtc(t, imf), amp);
assert_checkequal(hhtc([], imf), amp);   // T in samples: the frequency per sample
[a0, f0] = hhtc([], imf);
assert_checkalmostequal(f0, freq / 100, 1e-12);

// A linear chirp of 2 + 0.8 t cycles per unit on uneven instants.
tu = t + 0.003 * sin(7 * t);
chirp = [cos(2 * %pi * (2 * tu + 0.4 * tu.^2)); ones(1, n)];
[amp, freq] = hhtc(tu', chirp);
assert_checkalmostequal(freq(mid), 2 + 0.8 * tu(mid), 5e-3);

// A complex tone turning clockwise: negative frequency, exactly.
z = [0.5 * exp(-2 * %pi * %i * 4 * t); zeros(1, n)];
[amp, freq] = hhtc(t, z);
assert_checkalmostequal(freq, -4 * ones(1, n), 1e-9);
assert_checkalmostequal(amp, 0.5 * ones(1, n), 1e-12);

// The residue alone: no IMF, empty results.
[amp, freq] = hhtc([], 0.1 * t);
assert_checkequal(amp, []);
assert_checkequal(freq, []);

// The spectrum: 128 bins over [0, 50] by default, one time bin per sample;
// the marginal of two tones peaks in their bins.
two = [cos(2 * %pi * 10.1 * t); 0.5 * cos(2 * %pi * 30.1 * t); zeros(1, n)];
[S, taxis, faxis] = hhspectrumc(t, two);
assert_checkequal(size(S), [128, n]);
assert_checkalmostequal(taxis, t, 1e-12, 1e-12);
assert_checkalmostequal(faxis, ((0:127) + 0.5) * 50 / 128, 1e-12);
marginal = sum(S, "c");
[m, k] = max(marginal);
assert_checkequal(k, floor(10.1 / 50 * 128) + 1);
marginal(k) = 0;
[m, k] = max(marginal);
assert_checkequal(k, floor(30.1 / 50 * 128) + 1);
assert_checkequal(hhspectrumc(t, two), S);

// Given bins and range; complex rows get both signs by default.
[S, taxis, faxis] = hhspectrumc(t, two, 20, 0, 40);
assert_checkequal(size(S), [20, n]);
assert_checkalmostequal(faxis, 2 * (0:19) + 1, 1e-12);
[S, taxis, faxis] = hhspectrumc(t, z, []);
assert_checkequal(size(S), [128, n]);
assert_checkalmostequal(faxis(1), -50 + 50 / 128, 1e-12);
assert_checkequal(sum(S(faxis > 0, :)), 0);
[S, taxis, faxis] = hhspectrumc(t, z, 8, [], []);
assert_checkequal(size(S), [8, n]);

// Bad arguments: the exact messages, code 999.
cases = [
    "hhtc(""a"", imf)",                  "hhtc: T must be either empty or a double precision real vector."
    "hhtc(ones(2, 3), imf)",             "hhtc: T must be either empty or a double precision real vector."
    "hhtc([], ""a"")",                   "hhtc: IMF must be a double precision matrix, one row per IMF and the residue last."
    "hhtc([], [])",                      "hhtc: IMF must be a double precision matrix, one row per IMF and the residue last."
    "hhtc(1:3, imf)",                    "hhtc: The rows of IMF and T must have the same length."
    "hhtc([t(1:9), t(9:$-1)], imf)",     "hhtc: Values in T must be finite and strictly increasing."
    "hhtc([t(1:$-1), %inf], imf)",       "hhtc: Values in T must be finite and strictly increasing."
    "hhspectrumc(1:3, imf)",             "hhspectrumc: The rows of IMF and T must have the same length."
    "hhspectrumc(t, imf, 0)",            "hhspectrumc: NB_FREQ must be a positive integer."
    "hhspectrumc(t, imf, 2.5)",          "hhspectrumc: NB_FREQ must be a positive integer."
    "hhspectrumc(t, imf, [8 8])",        "hhspectrumc: NB_FREQ must be a positive integer."
    "hhspectrumc(t, imf, ""a"")",        "hhspectrumc: NB_FREQ must be a positive integer."
    "hhspectrumc(t, imf, 8, 1)",         "hhspectrumc: FMIN and FMAX must be given together."
    "hhspectrumc(t, imf, 8, [], 5)",     "hhspectrumc: FMIN and FMAX must be given together."
    "hhspectrumc(t, imf, 8, %nan, 5)",   "hhspectrumc: FMIN must be a real number."
    "hhspectrumc(t, imf, 8, 0, %i)",     "hhspectrumc: FMAX must be a real number."
    "hhspectrumc(t, imf, 8, 5, 5)",      "hhspectrumc: FMIN must be lower than FMAX."
];
for k = 1:size(cases, "r")
    assert_checkerror(cases(k, 1), cases(k, 2), 999);
end
// Each method on the tone; a wave whose frequency changes within its cycle
// is followed by direct quadrature far better than by the transform.
for method = ["hilbert", "nht", "dq", "zc"]
    [amp, freq] = hhtc(t, imf, method);
    assert_checkalmostequal(freq(mid), 3.3 * ones(1, 500), 2e-3);
    assert_checkalmostequal(amp(mid), 2 * ones(1, 500), 2e-3);
end
w = 2 * %pi * 0.01;
i4 = 0:3999;
intrawave = [cos(w * i4 + 0.5 * sin(w * i4)); zeros(1, 4000)];
truth = 0.01 * (1 + 0.5 * cos(w * i4(401:3600)));
[a, fh] = hhtc([], intrawave);
[a, fd] = hhtc([], intrawave, "dq");
assert_checktrue(median(abs(fd(401:3600) - truth) ./ truth) <= median(abs(fh(401:3600) - truth) ./ truth) / 4);
assert_checkerror("hhtc(t, imf, ""fast"")", "hhtc: METHOD must be one of ''hilbert'', ''nht'', ''dq'' and ''zc''.", 999);
assert_checkerror("hhtc(t, imf, 2)", "hhtc: METHOD must be one of ''hilbert'', ''nht'', ''dq'' and ''zc''.", 999);
assert_checkerror("hhtc([], [1 -1; 0 0], ""dq"")", "hhtc: METHOD needs rows of at least 3 samples.", 999);

// imf_significance: a tone in white noise has its IMF flagged, the
// noise's own IMFs at most one.
rand("seed", 3);
rand("normal");
noise = rand(1, 4096);
s = imf_significance(emdc([], noise));
assert_checktrue(sum(s) <= 1);
[s, energy, period, bound] = imf_significance(emdc([], noise + 0.7 * sin(2 * %pi * (0:4095) / 64)), 0.05);
[gap, k] = min(abs(log(period / 64)));
assert_checkequal(s(k), 1);
assert_checkequal(s(1), 0);
assert_checkequal(size(energy), size(bound));
assert_checkerror("imf_significance(imf, 1)", "imf_significance: ALPHA must be a real number between 0 and 1, both excluded.", 999);
assert_checkerror("imf_significance(z)", "imf_significance: IMF must be a real double precision matrix, one row per IMF and the residue last.", 999);
assert_checkerror("imf_significance(imf(1, :))", "imf_significance: IMF must hold at least one IMF and the residue, of 3 samples or more.", 999);

assert_checkerror("hhtc(imf)", "hhtc: Wrong number of input argument(s): 2 to 3 expected.", 77);
assert_checkerror("[a, b, c] = hhtc(t, imf)", "hhtc: Wrong number of output argument(s): 1 to 2 expected.", 78);
assert_checkerror("hhspectrumc(t, imf, 8, 0, 5, 1)", "hhspectrumc: Wrong number of input argument(s): 2 to 5 expected.", 77);
assert_checkerror("[a, b, c, d] = hhspectrumc(t, imf)", "hhspectrumc: Wrong number of output argument(s): 1 to 3 expected.", 78);

// hht_plot came with the toolbox; it checks its arguments before drawing.
assert_checktrue(exists("hht_plot") == 1);
[S, taxis, faxis] = hhspectrumc(t, two);
assert_checkerror("hht_plot(S, taxis)", "hht_plot: Wrong number of input arguments: 3 to 5 expected.");
assert_checkerror("hht_plot(S, taxis, faxis, 1)", "hht_plot: fig must be a figure handle, or [] for a new figure.");
assert_checkerror("hht_plot(S, taxis, faxis, [], -3)", "hht_plot: db_range must be a positive number of decibels.");
assert_checkerror("hht_plot(S, taxis(1:10), faxis)", "hht_plot: taxis must hold one instant per column of S.");
assert_checkerror("hht_plot(S, taxis, [faxis 1])", "hht_plot: faxis must hold one frequency per row of S.");
assert_checkerror("hht_plot(S * %i, taxis, faxis)", "hht_plot: S must be a real matrix, one row per frequency bin and one column per time bin.");
if getscilabmode() == "NWNI" then
    assert_checkerror("hht_plot(S, taxis, faxis)", "hht_plot: drawing needs Scilab with graphics (not scilab-cli).");
end
