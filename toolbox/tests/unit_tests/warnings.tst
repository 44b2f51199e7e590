// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The library's warnings come through Scilab's own warning output: each
// text once per call, with the number of times it arose when more than
// once; warning("off") silences them, warning("stop") turns them into an
// error, and otherwise the decomposition goes on.

// More than 30000 minima in every direction.
m = 61000;
zigzag = (-1) .^ (0:m-1) * (1 + 0.5 * %i) + 0.001 * (0:m-1);
text = "WARNING: Too many extrema, interpolation may be unreliable";
console = fullfile(TMPDIR, "emd_warnings.txt");

// The console lines of one call, and its results.
function [lines, imf, it] = logged(call, zigzag, console)
    mdelete(console);
    id = diary(console, "new");
    execstr("[imf, it] = " + call + ";");
    diary(id, "close");
    lines = mgetl(console);
endfunction

// Every direction warns in every mean: a count; one direction and no
// sifting warns once: the bare text.
for command = ["cemdc_fix", "cemdc2_fix"]
    [lines, imf, it] = logged(command + "([], zigzag, 1, 1)", zigzag, console);
    assert_checkequal(it, 1);
    assert_checkalmostequal(sum(imf, "r"), zigzag, [], 1e-9);
    warned = grep(lines, text);
    assert_checkequal(size(warned, "*"), 1);
    assert_checktrue(regexp(lines(warned), "/^" + text + " \(([2-9]|\d\d+) times\)$/") == 1);

    [lines, imf, it] = logged(command + "([], zigzag, 0, 1, 1)", zigzag, console);
    assert_checkequal(lines(grep(lines, text)), text);
end

// Silenced: the same results, no line.
[lines, imf_on, it_on] = logged("cemdc2_fix([], zigzag, 1, 1)", zigzag, console);
warning("off");
[lines, imf, it] = logged("cemdc2_fix([], zigzag, 1, 1)", zigzag, console);
assert_checkequal(warning("query"), "off");
warning("on");
assert_checkequal(grep(lines, "Too many extrema"), []);
assert_checkequal(imf, imf_on);
assert_checkequal(it, it_on);

// Stopping at warnings: the call fails with Scilab's message.
warning("stop");
status = execstr("imf = cemdc_fix([], zigzag, 1, 1);", "errcatch");
message = lasterror();
warning("on");
assert_checkequal(status, 999);
assert_checktrue(grep(message, "stopped after a warning") <> []);

// No warning, no line.
[lines, imf, it] = logged("cemdc_fix([], zigzag(1:1000), 1, 1)", zigzag, console);
assert_checkequal(grep(lines, "Too many extrema"), []);
