// Draws a decomposition: one panel per row of imf, the IMFs from the top
// and the residue at the bottom, on one time axis. Complex rows show their
// real part (blue) and imaginary part (red) in the same panel.
//
//   f = emd_plot(imf)           instants 0, 1, ..., n - 1
//   f = emd_plot(imf, T)        T the sampling instants ([] for the default)
//   f = emd_plot(imf, T, it)    it the iterations of each IMF, as the
//                               commands return them, in each panel's label
//
// The figure grows with the number of rows (about 64 pixels a panel), so
// that a decomposition of 30 rows stays readable; every panel has its own
// three labelled y ticks. Returns the figure handle.
function f = emd_plot(imf, T, it)
    [lhs, rhs] = argn();
    if rhs < 1 | rhs > 3 then
        error(msprintf("%s: Wrong number of input arguments: %d to %d expected.", "emd_plot", 1, 3));
    end
    if type(imf) <> 1 | size(imf, "*") == 0 then
        error(msprintf("%s: Wrong type for input argument #%d: a non-empty matrix of doubles expected.", "emd_plot", 1));
    end
    [rows, n] = size(imf);
    if rhs < 2 | T == [] then
        T = 0:n-1;
    end
    if type(T) <> 1 | ~isreal(T) | size(T, "*") <> n then
        error(msprintf("%s: Wrong size for input argument #%d: %d real instants expected, one per column of imf.", "emd_plot", 2, n));
    end
    T = matrix(T, 1, -1);
    if rhs < 3 then
        it = [];
    end
    if it <> [] & size(it, "*") <> rows - 1 then
        error(msprintf("%s: Wrong size for input argument #%d: %d iteration counts expected, one per IMF.", "emd_plot", 3, rows - 1));
    end

    panel_height = 64;
    f = figure("figure_name", "Empirical Mode Decomposition", "background", -2, ..
               "axes_size", [900, max(320, rows * panel_height + 40)]);
    f.immediate_drawing = "off";
    delete(f.children);
    complex_rows = ~isreal(imf);
    if n == 1 then
        time_bounds = [T(1) - 0.5, T(1) + 0.5];
    else
        time_bounds = [min(T), max(T)];
    end

    for k = 1:rows
        a = newaxes(f);
        a.axes_bounds = [0, (k - 1) / rows, 1, 1 / rows];
        a.margins = [0.12, 0.03, 0.06, 0.06];
        if k == rows then
            // Room for the time axis under the last panel.
            a.margins(4) = min(0.45, 30 / (f.axes_size(2) / rows));
        end
        a.font_size = 1;
        a.box = "on";
        plot2d(T, real(imf(k, :)), style = 2);
        lo = min(real(imf(k, :)));
        hi = max(real(imf(k, :)));
        if complex_rows then
            plot2d(T, imag(imf(k, :)), style = 5);
            lo = min(lo, min(imag(imf(k, :))));
            hi = max(hi, max(imag(imf(k, :))));
        end
        // A flat row (or one holding NaN) still gets a visible band.
        if ~(hi > lo) then
            if isnan(lo) | isnan(hi) then
                lo = -1; hi = 1;
            else
                pad = max(abs(lo), 1) * 0.1;
                lo = lo - pad; hi = hi + pad;
            end
        end
        span = hi - lo;
        a.data_bounds = [time_bounds(1), lo - 0.08 * span; time_bounds(2), hi + 0.08 * span];
        a.tight_limits = "on";
        ticks = [lo, (lo + hi) / 2, hi];
        a.y_ticks = tlist(["ticks", "locations", "labels"], ticks', msprintf("%.3g\n", ticks'));
        if k < rows then
            a.x_ticks = tlist(["ticks", "locations", "labels"], a.x_ticks.locations, emptystr(a.x_ticks.locations));
        end

        if k == rows then
            label = "residue";
        else
            label = msprintf("IMF %d", k);
            if it <> [] then
                label = label + msprintf("\n(%d it.)", it(k));
            end
        end
        a.y_label.text = label;
        a.y_label.font_size = 1;
    end
    a.x_label.text = "t";
    a.x_label.font_size = 1;
    f.immediate_drawing = "on";
endfunction
