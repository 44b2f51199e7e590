// Draws a Hilbert spectrum as hhspectrumc returns it: time across,
// frequency up, amplitude as colour on a decibel scale below the largest
// cell (white at the floor and under), with a colour bar in dB; a dashed
// zero line when the frequency axis has both signs (a complex signal).
// A decibel scale keeps a weak component as visible as a strong one.
//
//   f = hht_plot(S, taxis, faxis)             in a new figure; floor 40 dB
//   f = hht_plot(S, taxis, faxis, fig)        into the figure fig ([] for a new one)
//   f = hht_plot(S, taxis, faxis, fig, db)    the floor db decibels below the largest cell
//
// Returns the figure handle.
function f = hht_plot(S, taxis, faxis, fig, db_range)
    [lhs, rhs] = argn();
    if rhs < 3 | rhs > 5 then
        error(msprintf("hht_plot: Wrong number of input arguments: %d to %d expected.", 3, 5));
    end
    if type(S) <> 1 | ~isreal(S) | size(S, "*") == 0 then
        error("hht_plot: S must be a real matrix, one row per frequency bin and one column per time bin.");
    end
    if type(taxis) <> 1 | ~isreal(taxis) | size(taxis, "*") <> size(S, 2) then
        error("hht_plot: taxis must hold one instant per column of S.");
    end
    if type(faxis) <> 1 | ~isreal(faxis) | size(faxis, "*") <> size(S, 1) then
        error("hht_plot: faxis must hold one frequency per row of S.");
    end
    if rhs < 4 then
        fig = [];
    end
    if fig <> [] & (typeof(fig) <> "handle" | size(fig, "*") <> 1) then
        error("hht_plot: fig must be a figure handle, or [] for a new figure.");
    end
    if fig <> [] then
        if fig.type <> "Figure" then
            error("hht_plot: fig must be a figure handle, or [] for a new figure.");
        end
    end
    if rhs < 5 then
        db_range = 40;
    end
    if type(db_range) <> 1 | size(db_range, "*") <> 1 | ~isreal(db_range) then
        error("hht_plot: db_range must be a positive number of decibels.");
    end
    if ~(db_range > 0) | isinf(db_range) then
        error("hht_plot: db_range must be a positive number of decibels.");
    end
    if getscilabmode() == "NWNI" then
        error("hht_plot: drawing needs Scilab with graphics (not scilab-cli).");
    end

    if fig == [] then
        f = figure("figure_name", "Hilbert spectrum", "background", -2);
    else
        f = fig;
        scf(f);
    end
    f.color_map = flipdim(hotcolormap(128), 1);  // white at the floor, dark at the largest
    top = max(S);
    D = -db_range * ones(S);
    if top > 0 then
        lit = S > 0;
        D(lit) = max(-db_range, 20 * log10(S(lit) / top));
    end
    // grayplot colours by value over the colour map: the spectrum's time
    // runs along the first index, frequency along the second.
    grayplot(matrix(taxis, -1, 1), matrix(faxis, -1, 1), D');
    a = gca();
    a.x_label.text = "time";
    a.y_label.text = "frequency";
    a.title.text = msprintf("Hilbert spectrum (dB below the largest cell, %g)", top);
    a.tight_limits = "on";
    if min(faxis) < 0 & max(faxis) > 0 then
        plot(taxis([1 $]), [0 0], "k--");
    end
    colorbar(-db_range, 0);
endfunction
