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

    // In pixels: a band of each panel's height per row, room for the title
    // above the first and for the time axis under the last one.
    panel = 64;
    top = 30;
    bottom = 44;
    height = max(320, rows * panel + top + bottom);
    panel = (height - top - bottom) / rows;
    f = figure("figure_name", "Empirical Mode Decomposition", "background", -2, ..
               "axes_size", [900, height]);
    f.immediate_drawing = "off";
    complex_rows = ~isreal(imf);
    if n == 1 then
        time_bounds = [T(1) - 0.5, T(1) + 0.5];
    else
        time_bounds = [min(T), max(T)];
    end

    for k = 1:rows
        // The figure's own axes serve the first panel.
        if k == 1 then
            a = f.children(f.children.type == "Axes")(1);
            first_axes = a;
        else
            a = newaxes(f);
        end
        sca(a);
        first = top + (k - 1) * panel;
        cell = panel;
        if k == 1 then
            first = 0;
            cell = panel + top;
        end
        if k == rows then
            cell = cell + bottom;
        end
        a.axes_bounds = [0, first / height, 1, cell / height];
        a.margins = [0.12, 0.03, (top + (k - 1) * panel + 5 - first) / cell, (first + cell - top - k * panel + 5) / cell];
        a.font_size = 1;
        a.box = "on";
        plot2d(T, real(imf(k, :)), style = 2);
        values = real(imf(k, :));
        if complex_rows then
            plot2d(T, imag(imf(k, :)), style = 5);
            values = [values, imag(imf(k, :))];
        end
        values = values(abs(values) < %inf);
        [lo, hi, ticks] = emd_plot_ticks(values);
        a.data_bounds = [time_bounds(1), lo; time_bounds(2), hi];
        a.tight_limits = "on";
        a.y_ticks = tlist(["ticks", "locations", "labels"], ticks', msprintf("%g\n", ticks'));
        if k < rows then
            a.x_ticks = tlist(["ticks", "locations", "labels"], a.x_ticks.locations, emptystr(a.x_ticks.locations));
        end

        if k == rows then
            label = "residue";
        elseif it <> [] then
            label = [msprintf("IMF %d", k); msprintf("%d it.", it(k))];
        else
            label = msprintf("IMF %d", k);
        end
        a.y_label.text = label;
        a.y_label.font_size = 1;
    end
    title = msprintf("Empirical Mode Decomposition: %d IMFs and the residue", rows - 1);
    if complex_rows then
        title = title + " (real parts in blue, imaginary parts in red)";
    end
    first_axes.title.text = title;
    first_axes.title.font_size = 2;
    a.x_label.text = "t";
    a.x_label.font_size = 1;
    f.immediate_drawing = "on";
endfunction

// The vertical bounds of a panel and two or three round tick values inside
// them (steps of 1, 2 or 5 times a power of ten). A flat row, or one of NaN
// only, still gets a visible band.
function [lo, hi, ticks] = emd_plot_ticks(values)
    if values == [] then
        values = 0;
    end
    lo = min(values);
    hi = max(values);
    if ~(hi > lo) then
        pad = max(abs(lo), 1) * 0.1;
        lo = lo - pad;
        hi = hi + pad;
    end
    // The largest round step that leaves two ticks at least.
    power = 10 ^ floor(log10(hi - lo));
    for step = [5, 2, 1, 0.5, 0.2, 0.1] * power
        ticks = (ceil(lo / step) : floor(hi / step)) * step;
        if size(ticks, "*") >= 2 then
            break;
        end
    end
    ticks(abs(ticks) < step * 1e-9) = 0;
    span = hi - lo;
    lo = lo - 0.08 * span;
    hi = hi + 0.08 * span;
endfunction
