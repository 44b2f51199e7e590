// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// memdc and memdc_fix: rows that add up to X in its layout, a tone common
// to the channels in the first IMF of each, the same rows for any
// EMD_THREADS, and the bad arguments' messages.

n = 600;
t = (0:n-1)';
X = [sin(2 * %pi * t / 30) + sin(2 * %pi * t / 250), 2 * sin(2 * %pi * t / 30) + cos(2 * %pi * t / 180), ..
     0.5 * sin(2 * %pi * t / 30) + 1e-3 * t];
N = size(X, 2);

[imf, it] = memdc_fix([], X);
rows = size(imf, 2) / N;
assert_checkequal(size(imf, 1), n);
assert_checkequal(size(it), [1, rows - 1]);
H = matrix(imf, n, N, -1);
assert_checkalmostequal(sum(H, 3), X, [], 1e-12);
// The 30-sample tone is IMF 1 of every channel.
tone = sin(2 * %pi * t / 30) * [1, 2, 0.5];
inside = 60:n-60;
assert_checktrue(max(abs(H(inside, :, 1) - tone(inside, :))) < 0.1);

[imf2, it2] = memdc(t, X, [0.05, 0.05], 3, 16);
assert_checkequal(size(imf2, 2) / N <= 4, %t);
H2 = matrix(imf2, n, N, -1);
assert_checkalmostequal(sum(H2, 3), X, [], 1e-12);

// One channel, as a column or a row.
assert_checkequal(size(memdc_fix([], X(:, 1)), 1), n);
assert_checkequal(memdc_fix([], X(:, 1)'), memdc_fix([], X(:, 1)));

// The same bits for any thread count.
setenv("EMD_THREADS", "1");
one = memdc_fix([], X, 10, 3);
setenv("EMD_THREADS", "3");
assert_checkequal(memdc_fix([], X, 10, 3), one);
setenv("EMD_THREADS", "");

bad = X;
bad(7, 2) = %nan;
assert_checkerror("memdc_fix([], bad)", "X: channel 2 holds a NaN or an infinite sample.");
assert_checkerror("memdc_fix([], X, [], [], 0)", "NDIRS must be a whole number of at least 1.");
assert_checkerror("memdc([], X, 1)", "The threshold must lie between 0 and 1.");
assert_checkerror("memdc_fix(1:10, X)", "X and T must have the same length.");
assert_checkerror("memdc_fix([], [])", "X must hold at least one sample of one channel.");
assert_checkerror("memdc_fix([], X + %i)", "X must be a real matrix with one column per channel.");
