// Draws the decomposition of a chirp (20 Hz rising to 50 Hz) plus a 4 Hz
// tone and a slow trend, 3 s sampled at 1 kHz: one panel per IMF, the
// residue at the bottom, and the sifting iterations of each IMF.

function demo_emd_c_plot()
    t = (0:2999) / 1000;
    x = sin(2 * %pi * (20 * t + 5 * t .^ 2)) + 0.7 * sin(2 * %pi * 4 * t) + 0.6 * exp(0.5 * t) - 1.2;
    [imf, it] = emdc(t, x);
    emd_plot(imf, t, it);
endfunction

demo_emd_c_plot();
clear demo_emd_c_plot;
