// <-- NO CHECK REF -->
//
// Graphical: run in the full Scilab, after builder.sce built the help jar
// there. Loading the toolbox registers its help chapter, the jar maps every
// command to its page, and help opens it.

root = getenv("EMD_TOOLBOX_ROOT");
jar = fullfile(root, "jar", "scilab_en_US_help.jar");
assert_checktrue(isfile(jar));

global %helps
chapters = strsubst(%helps(:, 1), "/\/$/", "", "r");
assert_checktrue(or(chapters == fullpath(fullfile(root, "jar"))));

[map, status] = unix_g("unzip -p """ + jar + """ ""*/jhelpmap.jhm""");
assert_checkequal(status, 0);
for page = ["emdc", "emdc_fix", "cemdc", "cemdc_fix", "cemdc2", "cemdc2_fix", "eemdc", "ceemdanc", "emd_plot", "imf_significance", "memdc", "memdc_fix", "emd_sift"]
    assert_checktrue(grep(map, "target=""" + page + """") <> []);
end
help("emdc");
