// hht_plot(S, taxis, faxis): draws a Hilbert spectrum as hhspectrumc
// returns it, time across, frequency up, amplitude as colour (white for
// none), with a colour bar; a dashed zero line when the frequency axis
// has both signs (a complex signal).
function hht_plot(S, taxis, faxis)
    [lhs, rhs] = argn();
    if rhs <> 3 then
        error(msprintf("hht_plot: Wrong number of input arguments: %d expected.", 3));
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
    if getscilabmode() == "NWNI" then
        error("hht_plot: drawing needs Scilab with graphics (not scilab-cli).");
    end

    f = gcf();
    f.color_map = flipdim(hotcolormap(128), 1);  // white for 0, dark for the largest
    top = max(S);
    if top <= 0 then
        top = 1;
    end
    // grayplot colours by value over the colour map: the spectrum's time
    // runs along the first index, frequency along the second.
    grayplot(matrix(taxis, -1, 1), matrix(faxis, -1, 1), S');
    a = gca();
    a.x_label.text = "time";
    a.y_label.text = "frequency";
    a.title.text = "Hilbert spectrum";
    a.tight_limits = "on";
    if min(faxis) < 0 & max(faxis) > 0 then
        plot(taxis([1 $]), [0 0], "k--");
    end
    colorbar(0, top);
endfunction
