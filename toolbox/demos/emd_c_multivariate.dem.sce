// Multivariate EMD of three channels sharing a tone: the tone lands in
// IMF 1 of every channel, each channel's own slow tone in a later one.

function demo_multivariate()
    n = 2000;
    t = (0:n-1)';
    X = [sin(2 * %pi * t / 40) + 2 * sin(2 * %pi * t / 400), ..
         0.6 * sin(2 * %pi * t / 40) + 1.5 * cos(2 * %pi * t / 300), ..
         1.5 * sin(2 * %pi * t / 40) + 1e-3 * t];
    N = size(X, 2);
    [imf, it] = memdc_fix([], X, 10, 3);
    H = matrix(imf, n, N, -1);
    rows = size(H, 3);
    mprintf("memdc_fix: %d channels, %d IMFs and the residue, reconstruction error %.3g\n", ..
            N, rows - 1, max(abs(sum(H, 3) - X)));
    // The figure needs Scilab's graphics (not there in scilab-cli).
    if ~or(getscilabmode() == ["NW"; "STD"]) then
        return;
    end
    f = scf();
    f.figure_name = "memdc_fix: one column per channel";
    for c = 1:N
        subplot(rows + 1, N, c);
        plot(t, X(:, c), "k");
        title(msprintf("channel %d", c));
        for k = 1:rows
            subplot(rows + 1, N, k * N + c);
            plot(t, H(:, c, k), "b");
        end
    end
endfunction

demo_multivariate();
clear demo_multivariate;
