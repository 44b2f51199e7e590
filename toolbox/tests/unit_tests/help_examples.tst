// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Every example of the help pages runs without error (the ones that draw
// only where Scilab has graphics).

// In a scope of its own, so that the examples' variables stay there.
function status = run_example(lines)
    status = execstr(lines, "errcatch");
endfunction

root = getenv("EMD_TOOLBOX_ROOT");
pages = findfiles(fullfile(root, "help", "en_US"), "*.xml");
pages(pages == "master_help.xml") = [];
assert_checktrue(size(pages, "*") >= 6);
for page = pages'
    text = strcat(mgetl(fullfile(root, "help", "en_US", page)), ascii(10));
    [starts, ends, found] = regexp(text, "/<!\[CDATA\[(.*?)\]\]>/s");
    assert_checktrue(size(found, "*") >= 1);
    for k = 1:size(found, "*")
        code = strsubst(found(k), "/^<!\[CDATA\[|\]\]>$/", "", "r");
        if (grep(code, "emd_plot") <> [] | grep(code, "hht_plot") <> []) & getscilabmode() == "NWNI" then
            continue;
        end
        if run_example(strsplit(code, ascii(10))) <> 0 then
            error(msprintf("%s, example %d: %s", page, k, lasterror()));
        end
    end
end
