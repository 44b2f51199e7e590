// <-- NO CHECK REF -->
//
// Graphical: run in the full Scilab (under Xvfb when there is no display).
// emd_plot draws one panel per row, saves to a PNG whose height grows with
// the rows, and rejects arguments that do not fit the matrix.

// The width and height stored in a PNG file's header.
function size_px = png_size(path)
    fd = mopen(path, "rb");
    bytes = mget(24, "uc", fd);
    mclose(fd);
    assert_checkequal(bytes(1:8), [137 80 78 71 13 10 26 10]);
    size_px = [bytes(17:20) * (256 .^ (3:-1:0))', bytes(21:24) * (256 .^ (3:-1:0))'];
endfunction

// The panels of a figure, from the top.
function panels = axes_of(f)
    panels = f.children(f.children.type == "Axes");
    panels = panels($:-1:1);
endfunction

function path = saved(f, name)
    path = fullfile(TMPDIR, name + ".png");
    xs2png(f, path);
    assert_checktrue(isfile(path));
    assert_checktrue(fileinfo(path)(1) > 5000);
endfunction

t = (0:999) / 500;
x = sin(2 * %pi * 15 * t) + 0.5 * sin(2 * %pi * 3 * t) + t;
[imf, it] = emdc(t, x);
f = emd_plot(imf, t, it);
assert_checkequal(f.type, "Figure");
panels = axes_of(f);
assert_checkequal(size(panels, "*"), size(imf, 1));
// The first IMF with its iterations at the top, the residue last.
assert_checkequal(panels(1).y_label.text, ["IMF 1"; msprintf("%d it.", it(1))]);
assert_checkequal(panels($).y_label.text, "residue");
few = png_size(saved(f, "emd_plot_real"));
assert_checkequal(few(1), 900);

// Complex rows: both parts in each panel.
[cimf, cit] = cemdc(t, exp(2 * %pi * %i * 15 * t) + 0.3 * t);
f = emd_plot(cimf);
panels = axes_of(f);
assert_checkequal(size(panels(1).children, "*"), 2);
saved(f, "emd_plot_complex");

// 30 rows: a taller figure, every panel with labelled y ticks.
f = emd_plot(rand(30, 400) - 0.5);
many = png_size(saved(f, "emd_plot_30"));
assert_checktrue(many(2) >= 30 * 60);
assert_checktrue(many(2) > few(2));
panels = axes_of(f);
assert_checkequal(size(panels, "*"), 30);
for k = 1:30
    assert_checktrue(size(panels(k).y_ticks.labels, "*") >= 2);
end

// A flat row and a row of NaN still draw.
f = emd_plot([zeros(1, 50); %nan * ones(1, 50); ones(1, 50)]);
saved(f, "emd_plot_flat");

// The demo draws its figure.
count = size(winsid(), "*");
exec(fullfile(getenv("EMD_TOOLBOX_ROOT"), "demos", "emd_c_plot.dem.sce"), -1);
assert_checkequal(size(winsid(), "*"), count + 1);

// hht_plot: a new figure unless given one, and its handle back.
[S, taxis, faxis] = hhspectrumc(t, imf);
count = size(winsid(), "*");
g = hht_plot(S, taxis, faxis);
assert_checkequal(g.type, "Figure");
assert_checkequal(size(winsid(), "*"), count + 1);
saved(g, "hht_plot_new");
h = hht_plot(S, taxis, faxis, g, 60);
assert_checkequal(h.figure_id, g.figure_id);
assert_checkequal(size(winsid(), "*"), count + 1);

assert_checkerror("emd_plot([])", [], 10000);
assert_checkerror("emd_plot(imf, 1:3)", [], 10000);
assert_checkerror("emd_plot(imf, t, [1 2 3 4 5 6 7 8 9])", [], 10000);
xdel(winsid());
