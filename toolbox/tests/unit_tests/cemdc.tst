// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// cemdc, cemdc_fix, cemdc2 and cemdc2_fix decompose a complex signal (a
// curve in the plane): complex rows adding up to the signal, the residue
// last, and a row of iteration counts.

n = 400;
t = (0:n-1) / 80;
z = exp(2 * %pi * %i * 3 * t) + 0.6 * exp(-2 * %pi * %i * 0.7 * t) + 0.3 * t - 0.1 * %i * t .^ 2;
z0 = z;

function check_decomposition(imf, it, z, most_iterations)
    assert_checkequal(size(imf, 2), size(z, "*"));
    assert_checkequal(size(it), [1, size(imf, 1) - 1]);
    assert_checkfalse(isreal(imf));
    assert_checkalmostequal(sum(imf, "r"), matrix(z, 1, -1), [], 1e-12 * max(abs(z)));
    if it <> [] then
        assert_checktrue(and(it >= 1 & it <= most_iterations & it == round(it)));
    end
endfunction

for command = ["cemdc", "cemdc2"]
    execstr("[imf, it] = " + command + "([], z);");
    check_decomposition(imf, it, z, 1000);
    assert_checktrue(size(imf, 1) >= 2);
    assert_checkequal(z, z0);
    // One result, the instants as a column, X as a column: the same matrix.
    assert_checkequal(evstr(command + "([], z)"), imf);
    assert_checkequal(evstr(command + "((0:n-1)'', z.'')"), imf);
    // STOP [] and the defaults written out; a single STOP is a threshold.
    assert_checkequal(evstr(command + "([], z, [], 0, 4)"), imf);
    assert_checkequal(evstr(command + "([], z, [0.05 0.05], [], [])"), imf);
    execstr("[imf_s, it_s] = " + command + "([], z, 0.3);");
    check_decomposition(imf_s, it_s, z, 1000);
    // NB_IMFS and NBPHASES.
    execstr("[imf_1, it_1] = " + command + "([], z, [], 1);");
    assert_checkequal(size(imf_1, 1), 2);
    assert_checkequal(imf_1(1, :), imf(1, :));
    execstr("[imf_8, it_8] = " + command + "(t, z, [], [], 8);");
    check_decomposition(imf_8, it_8, z, 1000);
    execstr("[imf_1p, it_1p] = " + command + "(t, z, [], [], 1);");
    check_decomposition(imf_1p, it_1p, z, 1000);
end

for command = ["cemdc_fix", "cemdc2_fix"]
    execstr("[imf, it] = " + command + "([], z);");
    check_decomposition(imf, it, z, 10);
    assert_checkequal(it(1), 10);
    execstr("[imf_5, it_5] = " + command + "([], z, 5, 2, 6);");
    check_decomposition(imf_5, it_5, z, 5);
    assert_checkequal(it_5, [5 5]);
    // No sifting: the signal is the residue.
    execstr("[imf_0, it_0] = " + command + "([], z, 0);");
    assert_checkequal(imf_0, z);
    assert_checkequal(it_0, []);
end

// Too few extrema in some direction from the start: no IMF.
for command = ["cemdc", "cemdc_fix", "cemdc2", "cemdc2_fix"]
    execstr("[imf, it] = " + command + "([], [1 2 3] * (1 + %i));");
    assert_checkequal(imf, [1 2 3] * (1 + %i));
    assert_checkequal(it, []);
end

