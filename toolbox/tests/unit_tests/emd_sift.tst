// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// emd_sift: emdc's and emdc_fix's rows with their options by name, rows
// that add up to X with the other splines and criteria, the same rows for
// any EMD_THREADS, and the bad arguments' messages.

n = 800;
t = (0:n-1) / 100;
x = sin(2 * %pi * 6 * t) + 0.7 * sin(2 * %pi * 0.8 * t) + 0.1 * t;

[imf, it] = emd_sift([], x);
[imf0, it0] = emdc([], x);
assert_checkequal(imf, imf0);
assert_checkequal(it, it0);
assert_checkequal(emd_sift(t', x', "stop", [0.1, 0.1], "nb_imfs", 2), emdc(t', x', [0.1, 0.1], 2));
assert_checkequal(emd_sift([], x, "criterion", "fixed", "iterations", 6), emdc_fix([], x, 6));

for options = list(list("spline", "pchip", "criterion", "cauchy", "sd", 0.1), ..
                   list("spline", "akima", "criterion", "s_number", "s_number", 3), ..
                   list("spline", "not-a-knot", "max_iterations", 20))
    [imf1, it1] = emd_sift([], x, options(:));
    assert_checkequal(size(imf1, 2), n);
    assert_checkequal(size(it1), [1, size(imf1, 1) - 1]);
    assert_checkalmostequal(sum(imf1, "r"), x, [], 1e-12);
end
[imf2, it2] = emd_sift([], x, "max_iterations", 3);
assert_checktrue(and(it2 <= 3));

// The same bits for any thread count.
setenv("EMD_THREADS", "1");
one = emd_sift([], x, "spline", "pchip", "criterion", "cauchy");
setenv("EMD_THREADS", "3");
assert_checkequal(emd_sift([], x, "spline", "pchip", "criterion", "cauchy"), one);
setenv("EMD_THREADS", "");

assert_checkerror("emd_sift([], x, ""spline"")", "emd_sift: the options come in pairs: a name, then its value.");
assert_checkerror("emd_sift([], x, ""splines"", ""pchip"")", ..
                  "emd_sift: ''splines'' is not an option; the options are ''spline'', ''criterion'', ''stop'', ''sd'', ''s_number'', ''iterations'', ''max_iterations'' and ''nb_imfs''.");
assert_checkerror("emd_sift([], x, ""nb_imfs"", 2, ""nb_imfs"", 3)", "emd_sift: ''nb_imfs'' is given twice.");
assert_checkerror("emd_sift([], x, ""sd"", 0.1)", "emd_sift: ''sd'' applies to the criterion ''cauchy'', not to ''threshold''.");
assert_checkerror("emd_sift([], x, ""criterion"", ""cauchy"", ""sd"", -1)", "emd_sift: ''sd'' must be a real number of at least 0.");
assert_checkerror("emd_sift([], x, ""spline"", ""cubic"")", ..
                  "emd_sift: ''spline'' must be one of ''natural'', ''not-a-knot'', ''pchip'' and ''akima''.");
assert_checkerror("emd_sift([], x + %i)", "emd_sift: X must be real; cemdc and cemdc2 decompose a complex signal.");
assert_checkerror("emd_sift(1:10, x)", "emd_sift: X and T must have the same length.");
