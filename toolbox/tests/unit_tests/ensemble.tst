// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// eemdc and ceemdanc: rows that add up to the signal, real and complex; the
// defaults; the same rows for any EMD_THREADS; the seed; every bad
// argument's message.

n = 400;
t = 0:n-1;
x = sin(2 * %pi * t / 50) + 0.5 * sin(2 * %pi * t / 7.3) + 1e-3 * t;
z = exp(2 * %pi * %i * t / 50) + 0.5 * exp(-2 * %pi * %i * t / 7.3) + 1e-3 * t;

// An even ENSEMBLE: the paired noises cancel, and the rows add up to X.
[imf, it] = eemdc([], x, 0.2, 8, 10, 5);
assert_checkequal(size(imf), [6, n]);
assert_checkequal(size(it), [1, 5]);
assert_checktrue(isreal(imf));
assert_checkalmostequal(sum(imf, "r"), x, [], 1e-12);
assert_checkequal(it(1), 80);
[imf, it] = eemdc([], z, 0.2, 6, 10, 4, 0, 3);
assert_checkequal(size(imf), [5, n]);
assert_checkfalse(isreal(imf));
assert_checkalmostequal(sum(imf, "r"), z, [], 1e-12);

// CEEMDAN adds up to X by construction, for any ENSEMBLE.
[imf, it] = ceemdanc(t, x, 0.2, 5, 10, 5);
assert_checktrue(size(imf, 1) <= 6);
assert_checkequal(size(it), [1, size(imf, 1) - 1]);
assert_checkalmostequal(sum(imf, "r"), x, [], 1e-12);
imf = ceemdanc([], z, 0.1, 3);
assert_checkalmostequal(sum(imf, "r"), z, [], 1e-12);

// Defaults: NB_IMFS floor(log2 n) - 1; [] keeps any default.
imf = eemdc([], x, [], 4);
assert_checkequal(size(imf, 1), floor(log2(n)) - 1 + 1);
assert_checkequal(eemdc([], x, [], 4, [], [], []), imf);
assert_checkequal(eemdc([], x, 0.2, 4, 10, floor(log2(n)) - 1, 0), imf);

// The same bits for any thread count; another seed, other rows.
setenv("EMD_THREADS", "1");
one = ceemdanc([], x, 0.2, 6, 10, 4, 5);
setenv("EMD_THREADS", "7");
seven = ceemdanc([], x, 0.2, 6, 10, 4, 5);
setenv("EMD_THREADS", "");
assert_checkequal(one, seven);
assert_checktrue(or(ceemdanc([], x, 0.2, 6, 10, 4, 6) <> one));

// Every refusal, with code 999, for both commands.
x23 = ones(2, 3);
t2 = [0 1 1 3:n-1];
cases = [
    "CMD(""a"", x)",                         "T must be either empty or a double precision real vector."
    "CMD(x23, x)",                           "T must be either empty or a double precision real vector."
    "CMD([], ""a"")",                        "X must be a double precision real or complex vector."
    "CMD([], x23)",                          "X must be a double precision real or complex vector."
    "CMD([], [])",                           "X must be a double precision real or complex vector."
    "CMD(1:3, x)",                           "X and T must have the same length."
    "CMD([], x, ""a"")",                     "NOISE must be a positive number."
    "CMD([], x, [0.1 0.2])",                 "NOISE must be a positive number."
    "CMD([], x, 0)",                         "NOISE must be a positive number"
    "CMD([], x, %inf)",                      "NOISE must be a positive number"
    "CMD([], x, %nan)",                      "NOISE must be a positive number"
    "CMD([], x, [], [1 2])",                 "ENSEMBLE must be a positive integer."
    "CMD([], x, [], 0)",                     "ENSEMBLE must be a positive integer"
    "CMD([], x, [], 2.5)",                   "ENSEMBLE must be a positive integer"
    "CMD([], x, [], [], ""a"")",             "The number of iterations must be a positive integer."
    "CMD([], x, [], [], 0)",                 "The number of iterations must be a positive integer"
    "CMD([], x, [], [], [], [1 2])",         "NB_IMFS must be a positive integer."
    "CMD([], x, [], [], [], 0)",             "NB_IMFS must be a positive integer"
    "CMD([], x, [], [], [], [], ""a"")",     "SEED must be a whole number from 0 to 2^53."
    "CMD([], x, [], [], [], [], -1)",        "SEED must be a whole number from 0 to 2^53"
    "CMD([], x, [], [], [], [], 2^54)",      "SEED must be a whole number from 0 to 2^53"
    "CMD([], x, [], [], [], [], [], 4)",     "NBPHASES is only for a complex X."
    "CMD([], z, [], [], [], [], [], [1 2])", "NBPHASES must be a positive integer."
    "CMD([], z, [], [], [], [], [], 0)",     "NBPHASES must be a positive integer"
    "CMD(t2, x)",                            "Values in T must be non decreasing"
    "CMD(t2, x, -1)",                        "NOISE must be a positive number"
];
for command = ["eemdc", "ceemdanc"]
    for k = 1:size(cases, "r")
        call = strsubst(cases(k, 1), "CMD", command);
        assert_checkerror(call, cases(k, 2), 999);
        assert_checkerror("[imf, it] = " + call, cases(k, 2), 999);
    end
    assert_checkerror(command + "(x)", command + ": Wrong number of input argument(s): 2 to 8 expected.", 77);
    assert_checkerror("[a, b, c] = " + command + "([], x)", ..
                      command + ": Wrong number of output argument(s): 1 to 2 expected.", 78);
end
