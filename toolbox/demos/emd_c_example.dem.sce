// Decomposes the example signal (a chirp, a tone and a slow trend, 3 s
// sampled at 1 kHz) with each command, and prints the iterations spent on
// every IMF and how far the rows of the result are from the signal.

function demo_emd_c_example()
    rate = 1000;
    t = (0:2999) / rate;
    chirp = sin(2 * %pi * (20 * t + 5 * t .^ 2));   // 20 Hz rising to 50 Hz
    tone = 0.7 * sin(2 * %pi * 4 * t);
    trend = 0.6 * exp(0.5 * t) - 1.2;
    x = chirp + tone + trend;
    // The same three parts turning in the plane, for the complex commands.
    z = exp(2 * %pi * %i * (20 * t + 5 * t .^ 2)) + 0.7 * exp(-2 * %pi * %i * 4 * t) + complex(trend, 0.3 * t);

    function report(command, imf, it, signal)
        mprintf("%-11s %d IMFs, iterations [%s], reconstruction error %.3g\n", command, ..
                size(imf, 1) - 1, strcat(string(it), " "), max(abs(sum(imf, "r") - signal)));
    endfunction

    mprintf("Example signal: %d samples at %d Hz\n", size(x, "*"), rate);
    [imf, it] = emdc(t, x);
    report("emdc", imf, it, x);
    [imf, it] = emdc_fix(t, x, 10);
    report("emdc_fix", imf, it, x);
    [imf, it] = cemdc(t, z);
    report("cemdc", imf, it, z);
    [imf, it] = cemdc_fix(t, z, 10);
    report("cemdc_fix", imf, it, z);
    [imf, it] = cemdc2(t, z);
    report("cemdc2", imf, it, z);
    [imf, it] = cemdc2_fix(t, z, 10);
    report("cemdc2_fix", imf, it, z);
endfunction

demo_emd_c_example();
clear demo_emd_c_example;
