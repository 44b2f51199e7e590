// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// emdc and emdc_fix decompose a real signal: one row per IMF and the
// residue last, adding up to the signal, and a row of iteration counts.

n = 500;
t = (0:n-1) / 100;
x = sin(2 * %pi * 6 * t) + 0.6 * sin(2 * %pi * 1.1 * t + 0.3) + 0.3 * t;
x0 = x;

function check_decomposition(imf, it, x, most_iterations)
    assert_checkequal(size(imf, 2), size(x, "*"));
    assert_checkequal(size(it), [1, size(imf, 1) - 1]);
    assert_checktrue(isreal(imf));
    assert_checkalmostequal(sum(imf, "r"), matrix(x, 1, -1), [], 1e-12 * max(abs(x)));
    if it <> [] then
        assert_checktrue(and(it >= 1 & it <= most_iterations & it == round(it)));
    end
endfunction

// emdc: the stopping test ends each IMF, at the latest after 1000 iterations.
[imf, it] = emdc([], x);
check_decomposition(imf, it, x, 1000);
assert_checktrue(size(imf, 1) >= 3);
assert_checkequal(x, x0);

// One result asked for, or none (the result lands in ans): the same matrix.
assert_checkequal(emdc([], x), imf);
emdc([], x);
assert_checkequal(ans, imf);

// The instants: given as a column with X as a row, or the default 0, 1, ...
assert_checkequal(emdc((0:n-1)', x), imf);
assert_checkequal(emdc([], x'), imf);
[imf_t, it_t] = emdc(t, x);
check_decomposition(imf_t, it_t, x, 1000);

// STOP: [] keeps both defaults; [threshold tolerance]; a whole number as the
// last of three arguments is NB_IMFS.
assert_checkequal(emdc([], x, []), imf);
assert_checkequal(emdc([], x, [0.05 0.05]), imf);
[imf_s, it_s] = emdc([], x, [0.2 0.1]);
check_decomposition(imf_s, it_s, x, 1000);
[imf_1, it_1] = emdc([], x, 1);
assert_checkequal(size(imf_1, 1), 2);
assert_checkequal(imf_1(1, :), imf(1, :));
assert_checkequal(it_1, it(1));
assert_checkequal(emdc([], x, [], 1), imf_1);
assert_checkequal(emdc([], x, [], 0), imf);
assert_checkequal(emdc([], x, [], []), imf);

// emdc_fix: 10 iterations per IMF by default, or as asked.
[imf_f, it_f] = emdc_fix([], x);
check_decomposition(imf_f, it_f, x, 10);
assert_checkequal(it_f(1), 10);
[imf_5, it_5] = emdc_fix([], x, 5, 2);
check_decomposition(imf_5, it_5, x, 5);
assert_checkequal(it_5, [5 5]);
imf_2 = emdc_fix([], x, [], 2);
assert_checkequal(size(imf_2, 1), 3);
assert_checkequal(imf_2(1:2, :), imf_f(1:2, :));

// No sifting at all: X comes back as the residue, with an empty counts row.
[imf_0, it_0] = emdc_fix([], x, 0);
assert_checkequal(imf_0, x);
assert_checkequal(it_0, []);
[imf_n, it_n] = emdc_fix([], x, -3);
assert_checkequal(imf_n, x);

// Too few extrema to sift: the signal is its own residue.
[imf_short, it_short] = emdc([], [1 3 2 4]);
assert_checkequal(imf_short, [1 3 2 4]);
assert_checkequal(it_short, []);
assert_checkequal(emdc([], 7), 7);
