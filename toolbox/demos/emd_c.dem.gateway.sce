// The demos of the emd_c toolbox.

function subdemolist = demo_gateway()
    demopath = get_absolute_file_path("emd_c.dem.gateway.sce");
    subdemolist = ["Decompose the example signal", "emd_c_example.dem.sce"
                   "Draw the IMFs of a chirp and a tone", "emd_c_plot.dem.sce"
                   "Mode mixing, and the ensembles that cure it", "emd_c_mode_mixing.dem.sce"
                   "Multivariate EMD of three channels", "emd_c_multivariate.dem.sce"
                   "Sifting options: pchip envelopes, Cauchy criterion", "emd_c_sift_options.dem.sce"];
    subdemolist(:, 2) = demopath + subdemolist(:, 2);
endfunction

subdemolist = demo_gateway();
clear demo_gateway;
