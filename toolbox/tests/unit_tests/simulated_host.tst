// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Inside Scilab the commands return, bit for bit, what the same
// libemd_c.so returns to the simulated host on the same arguments. The
// simulated host's side is computed now by emdc_reference (built with the
// toolbox; its path is in the environment variable EMDC_REFERENCE).

reference = getenv("EMDC_REFERENCE", "");
if reference == "" | ~isfile(reference) then
    error("EMDC_REFERENCE must name the emdc_reference program built with the toolbox (lib/emdc_reference in the built toolbox).");
end

// Matrices as little-endian doubles: rows, cols, complex, then the real
// parts in column order and the imaginary parts of a complex matrix.
function write_matrices(path, matrices)
    fd = mopen(path, "wb");
    mput(size(matrices), "dl", fd);
    for k = 1:size(matrices)
        a = matrices(k);
        c = bool2s(~isreal(a));
        mput([size(a, 1), size(a, 2), c], "dl", fd);
        if size(a, "*") > 0 then
            mput(real(a(:))', "dl", fd);
            if c == 1 then
                mput(imag(a(:))', "dl", fd);
            end
        end
    end
    mclose(fd);
endfunction

function matrices = read_results(path)
    fd = mopen(path, "rb");
    header = mget(2, "dl", fd);
    assert_checkequal(header(1), 0);            // the simulated host reported no error
    matrices = list();
    for k = 1:header(2)
        shape = mget(3, "dl", fd);
        count = shape(1) * shape(2);
        a = zeros(shape(1), shape(2));
        if count > 0 then
            a = matrix(mget(count, "dl", fd), shape(1), shape(2));
            if shape(3) == 1 then
                a = complex(a, matrix(mget(count, "dl", fd), shape(1), shape(2)));
            end
        end
        matrices(k) = a;
    end
    mclose(fd);
endfunction

function bytes = bits_of(matrices)
    path = fullfile(TMPDIR, "emdc_bits.bin");
    write_matrices(path, matrices);
    fd = mopen(path, "rb");
    bytes = mget(fileinfo(path)(1), "uc", fd);
    mclose(fd);
endfunction

// Runs command(args(1), args(2), ...) with two results in Scilab and through
// the simulated host, and compares the results bit for bit.
function check_like_simulated_host(command, args)
    input = fullfile(TMPDIR, "emdc_arguments.bin");
    expected_path = fullfile(TMPDIR, "emdc_expected.bin");
    write_matrices(input, args);
    [output, status] = unix_g("""" + reference + """ " + command + " 2 """ + input + """ """ + expected_path + """ 2>&1");
    if status <> 0 then
        error(msprintf("emdc_reference %s failed: %s", command, strcat(output, " ")));
    end
    expected = read_results(expected_path);

    names = "args(" + string(1:size(args)) + ")";
    execstr("[imf, it] = " + command + "(" + strcat(names, ", ") + ");");
    assert_checkequal(size(expected), 2);
    assert_checkequal(imf, expected(1));
    assert_checkequal(it, expected(2));
    assert_checkequal(bits_of(list(imf, it)), bits_of(expected));
endfunction

n = 300;
t = (0:n-1) / 50;
x = sin(2 * %pi * 4 * t) + 0.7 * sin(2 * %pi * 0.9 * t .^ 1.2) + 0.1 * t .^ 2 + ..
    0.3 * sin(2 * %pi * 11 * t) + 0.2 * sin(1e3 * (1:n) .^ 2);
uneven = cumsum(0.5 + 0.4 * sin(0:n-1) .^ 2);
z = exp(2 * %pi * %i * 3 * t) + 0.6 * exp(-2 * %pi * %i * 0.8 * t) + 0.2 * t + 0.1 * %i * t .^ 2 + ..
    0.2 * exp(%i * 1e3 * (1:n) .^ 2);

real_cases = list( ..
    list("emdc", list([], x)), ..
    list("emdc", list(uneven, x')), ..
    list("emdc", list([], x, [0.1 0.2])), ..
    list("emdc", list([], x, 2)), ..
    list("emdc", list(t, x, 0.3, 3)), ..
    list("emdc_fix", list([], x)), ..
    list("emdc_fix", list(uneven, x, 4, 2)), ..
    list("emdc_fix", list([], x, 0)));
complex_cases = list();
for command = ["cemdc", "cemdc2"]
    complex_cases($ + 1) = list(command, list([], z));
    complex_cases($ + 1) = list(command, list(uneven, z.', [0.1 0.1], 2));
    complex_cases($ + 1) = list(command, list(t, z, [], 0, 7));
end
for command = ["cemdc_fix", "cemdc2_fix"]
    complex_cases($ + 1) = list(command, list([], z));
    complex_cases($ + 1) = list(command, list(uneven, z, 3, 2, 6));
    complex_cases($ + 1) = list(command, list([], z, 0));
end

// The ensembles, for a seed: their noise is the same bits everywhere.
ensemble_cases = list( ..
    list("eemdc", list([], x, 0.2, 6, 10, 4, 3)), ..
    list("ceemdanc", list(uneven, x, 0.3, 5, 8, 3, 1)), ..
    list("eemdc", list([], z, [], 4, [], 3, 2, 3)), ..
    list("ceemdanc", list(t, z, 0.1, 3)));

cases = lstcat(real_cases, complex_cases, ensemble_cases);
for k = 1:size(cases)
    check_like_simulated_host(cases(k)(1), cases(k)(2));
end
