// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The toolbox loads once: a second load only warns. The quit script removes
// the commands and unlinks the adapter; loading again brings them back,
// with the same results. The loader's path is in EMD_TOOLBOX_LOADER.

loader = getenv("EMD_TOOLBOX_LOADER", "");
if loader == "" | ~isfile(loader) then
    error("EMD_TOOLBOX_LOADER must name the toolbox''s loader.sce.");
end
quit_script = fullfile(fileparts(loader), "etc", "emd_c.quit");
commands = ["emdc", "emdc_fix", "cemdc", "cemdc_fix", "cemdc2", "cemdc2_fix", "eemdc", "ceemdanc", "hhtc", "hhspectrumc", "imf_significance", "memdc", "memdc_fix", "emd_sift"];

x = sin((0:199) / 4) + 0.4 * sin((0:199) * 1.3);
[imf, it] = emdc([], x);

warning("off");
exec(loader, -1);
warning("on");
assert_checkequal(emdc([], x), imf);
assert_checktrue(c_link("emd_c_scilab"));

exec(quit_script, -1);
assert_checkfalse(c_link("emd_c_scilab"));
for command = commands
    assert_checkequal(funptr(command), 0);
end

exec(loader, -1);
[imf_again, it_again] = emdc([], x);
assert_checkequal(imf_again, imf);
assert_checkequal(it_again, it);
assert_checkerror("emdc(1:3, x)", "X and T must have the same length.", 999);
for command = commands
    assert_checktrue(funptr(command) <> 0);
end
