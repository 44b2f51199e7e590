// Mode mixing and its cure: a slow tone with a fast burst in two stretches.
// Plain EMD (emdc_fix) puts the burst and, between the bursts, the tone
// into its first IMF; the ensembles (eemdc, ceemdanc) keep the burst in a
// row of its own and the tone in another. For each, the demo prints how
// much of the tone's energy between the bursts lands in the burst's row,
// and draws the rows when graphics are available.

function demo_emd_c_mode_mixing()
    n = 2000;
    t = 0:n-1;
    tone = sin(2 * %pi * t / 160);
    on = (t >= 300 & t < 500) | (t >= 1100 & t < 1300);
    burst = 0.4 * sin(2 * %pi * t / 8) .* on;
    x = tone + burst;
    quiet = 621:980;   // between the bursts, away from their edges

    // The row that matches the burst best, and the share of the tone's
    // energy it holds between the bursts.
    function [row, share] = burst_row(imf)
        best = -2;
        row = 1;
        for k = 1:size(imf, 1) - 1
            c = sum(imf(k, :) .* burst) / sqrt(sum(imf(k, :) .^ 2) * sum(burst .^ 2) + 1e-300);
            if c > best then
                best = c;
                row = k;
            end
        end
        share = sum(imf(row, quiet) .^ 2) / sum(tone(quiet) .^ 2);
    endfunction

    results = list();
    [imf, it] = emdc_fix([], x, 10, 7);
    results($+1) = list("emdc_fix", imf);
    [imf, it] = eemdc([], x, 0.2, 50, 10, 7);
    results($+1) = list("eemdc", imf);
    [imf, it] = ceemdanc([], x, 0.2, 50, 10, 7);
    results($+1) = list("ceemdanc", imf);

    mprintf("A tone (period 160) with a burst (period 8) on samples 300-499 and 1100-1299\n");
    for k = 1:size(results)
        name = results(k)(1);
        imf = results(k)(2);
        [row, share] = burst_row(imf);
        verdict = "modes mixed";
        if share < 0.1 then
            verdict = "modes apart";
        end
        mprintf("%-9s burst in IMF %d, which holds %5.1f %% of the tone between the bursts: %s\n", ..
                name, row, 100 * share, verdict);
    end

    if getscilabmode() <> "NWNI" then
        f = scf();
        f.figure_name = "Mode mixing: emdc_fix, eemdc, ceemdanc";
        for k = 1:size(results)
            imf = results(k)(2);
            for r = 1:min(4, size(imf, 1))
                subplot(4, size(results), (r - 1) * size(results) + k);
                plot(t, imf(r, :));
                if r == 1 then
                    title(results(k)(1));
                end
            end
        end
    end
endfunction

demo_emd_c_mode_mixing();
clear demo_emd_c_mode_mixing;
