// The sifting options of emd_sift: pchip envelopes and the Cauchy criterion
// against emdc's natural splines and stopping test, on two tones and a trend.

function demo_sift_options()
    t = (0:1499) / 250;
    x = sin(2 * %pi * 9 * t) + 0.8 * sin(2 * %pi * 1.5 * t) + 0.3 * t;
    [imf, it] = emdc([], x);
    mprintf("emdc: %d IMFs, %d iterations\n", size(imf, 1) - 1, sum(it));
    [imf2, it2] = emd_sift([], x, "spline", "pchip", "criterion", "cauchy", "sd", 0.05);
    mprintf("emd_sift pchip cauchy: %d IMFs, %d iterations, reconstruction error %.3g\n", ..
            size(imf2, 1) - 1, sum(it2), max(abs(sum(imf2, "r") - x)));
    if ~or(getscilabmode() == ["NW"; "STD"]) then
        return;  // the figure needs Scilab's graphics (not there in scilab-cli)
    end
    f = emd_plot(imf2, t, it2);
    f.figure_name = "emd_sift: pchip envelopes, Cauchy criterion";
endfunction

demo_sift_options();
clear demo_sift_options;
