// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Every bad argument raises a Scilab error with the library's exact message
// (lasterror() gives it without its final newline), a wrong number of
// arguments or results raises Scilab's own count error, and the session
// keeps working after each of them.

x = sin((0:99) / 3);
z = exp(%i * (0:99) / 3) + 0.2 * (0:99) / 100;
t2 = [0 1 1 3:99];                      // two equal instants
t_inf = [0:98, %inf];                   // ordered, but its last instant is none
x23 = ones(2, 3);

// [call, message], with code 999 for all of them.
real_cases = [
    "emdc(""a"", x)",               " T must be either empty or a double precision real vector."
    "emdc(x23, x)",                 "T must be either empty or a double precision real vector."
    "emdc([], ""a"")",              "X must be  a double precision real vector."
    "emdc([], x23)",                "X must be  a double precision real vector.."
    "emdc([], [])",                 "X must be  a double precision real vector.."
    "emdc(1:3, x)",                 "X and T must have the same length."
    "emdc([], x, ""a"")",           "STOP must be a real vector of 1 or 2 elements."
    "emdc([], x, [0.1 0.1 0.1])",   "STOP must be a real vector of 1 or 2 elements."
    "emdc([], x, -0.5)",            "threshold must be a positive number"
    "emdc([], x, 0)",               "threshold must be a positive number"
    "emdc([], x, 3, 0)",            "threshold should be lower than 1"
    "emdc([], x, [0.1 1])",         "tolerance must be a real number in [O,1]"
    "emdc([], x, [0.1 -0.1])",      "tolerance must be a real number in [O,1]"
    "emdc([], x, [], ""a"")",       "NB_IMFS must be a positive integer."
    "emdc([], x, [], [1 2])",       "NB_IMFS must be a positive integer."
    "emdc([], x, [], 2.5)",         "NB_IMFS must be a positive integer"
    "emdc([], x, [], -1)",          "NB_IMFS must be a positive integer"
    "emdc([], x, [], %nan)",        "NB_IMFS must be a positive integer"
    "emdc([], x, [], %inf)",        "NB_IMFS must be a positive integer"
    "emdc(t2, x)",                  "Values in T must be non decreasing"
    "emdc(t_inf, x)",               "Values in T must be non decreasing"
    "emdc([], x, %nan)",            "threshold must be a positive number"
    "emdc([], x, [0.05 %nan])",     "tolerance must be a real number in [O,1]"
    "emdc(t2, x, 5, 1)",            "threshold should be lower than 1"
    "emdc_fix(""a"", x)",           "T must be either empty or a double precision real vector."
    "emdc_fix(x23, x)",             "T must be either empty or a double precision real vector."
    "emdc_fix([], x23)",            "X must be  a double precision real vector.."
    "emdc_fix([], x, ""a"")",       "The number of iterations must be a positive integer."
    "emdc_fix([], x, [1 2])",       "The number of iterations must be a positive integer."
    "emdc_fix([], x, 2.5)",         "The number of iterations must be a positive integer"
    "emdc_fix([], x, %nan)",        "The number of iterations must be a positive integer"
    "emdc_fix([], x, -%inf)",       "The number of iterations must be a positive integer"
    "emdc_fix([], x, 1e10)",        "The number of iterations must be a positive integer"
    "emdc_fix([], x, 5, 0.5)",      "NB_IMFS must be a positive integer"
    "emdc_fix(t2, x)",              "Values in T must be non decreasing"
    "emdc_fix([-%inf, 1:99], x)",   "Values in T must be non decreasing"
];

// The same for the complex commands, cemdc and cemdc2 sharing one reader,
// cemdc_fix and cemdc2_fix the other.
complex_cases = [
    "CMD(""a"", z)",                " T must be either empty or a double precision real vector."
    "CMD(x23, z)",                  "T must be either empty or a double precision real vector."
    "CMD([], x)",                   "X must be a double precision complex vector."
    "CMD([], ""a"")",               "X must be a double precision complex vector."
    "CMD([], x23 * %i)",            "X must be  a double precision complex vector.."
    "CMD(1:3, z)",                  "X and T must have the same length."
    "CMD(t2, z)",                   "Values in T must be non decreasing"
    "CMD(t_inf, z)",                "Values in T must be non decreasing"
    "CMD([], z, [], [1 2])",        "NB_IMFS must be a positive integer."
    "CMD([], z, [], ""a"")",        "NB_IMFS must be a positive integer."
    "CMD([], z, [], 1.5)",          "NB_IMFS must be a positive integer"
    "CMD([], z, [], -1)",           "NB_IMFS must be a positive integer"
    "CMD([], z, [], 4294967296)",   "NB_IMFS must be a positive integer"
    "CMD([], z, [], [], [1 2])",    "NBPHASES must be a positive integer."
    "CMD([], z, [], [], ""a"")",    "NBPHASES must be a positive integer."
    "CMD([], z, [], [], 0)",        "NBPHASES must be a positive integer"
    "CMD([], z, [], [], 2.5)",      "NBPHASES must be a positive integer"
    "CMD([], z, [], [], %nan)",     "NBPHASES must be a positive integer"
    "CMD(t2, z, [], [], 0)",        "NBPHASES must be a positive integer"
];
stop_cases = [
    "CMD([], z, [1 2 3])",          "STOP must be a real vector of 1 or 2 elements."
    "CMD([], z, ""a"")",            "STOP must be a real vector of 1 or 2 elements."
    "CMD([], z, 3)",                "threshold should be lower than 1"
    "CMD([], z, 0)",                "threshold must be a positive number"
    "CMD([], z, [0.1 1])",          "tolerance must be a real number in [O,1]"
];
fix_cases = [
    "CMD([], z, ""a"")",            "The number of iterations must be a positive integer."
    "CMD([], z, [10 20])",          "The number of iterations must be a positive integer.."
    "CMD([], z, 2.5)",              "2: The number of iterations must be a positive integer"
    "CMD([], z, -3)",               "-3: The number of iterations must be a positive integer"
    "CMD([], z, 3.5, 1)",           "3: The number of iterations must be a positive integer"
];

cases = real_cases;
for command = ["cemdc", "cemdc2"]
    cases = [cases; strsubst([complex_cases; stop_cases], "CMD", command)];
end
for command = ["cemdc_fix", "cemdc2_fix"]
    cases = [cases; strsubst([complex_cases; fix_cases], "CMD", command)];
end
for k = 1:size(cases, "r")
    assert_checkerror(cases(k, 1), cases(k, 2), 999);
    assert_checkerror("[imf, it] = " + cases(k, 1), cases(k, 2), 999);
end

// Wrong counts: Scilab's own messages and codes.
count_cases = [
    "emdc()",                       "emdc: Wrong number of input argument(s): 2 to 4 expected."
    "emdc(x)",                      "emdc: Wrong number of input argument(s): 2 to 4 expected."
    "emdc([], x, [], 1, 4)",        "emdc: Wrong number of input argument(s): 2 to 4 expected."
    "emdc_fix([], x, 1, 1, 1)",     "emdc_fix: Wrong number of input argument(s): 2 to 4 expected."
    "cemdc(z)",                     "cemdc: Wrong number of input argument(s): 2 to 5 expected."
    "cemdc([], z, [], 1, 4, 1)",    "cemdc: Wrong number of input argument(s): 2 to 5 expected."
    "cemdc_fix([], z, 1, 1, 4, 1)", "cemdc_fix: Wrong number of input argument(s): 2 to 5 expected."
    "cemdc2()",                     "cemdc2: Wrong number of input argument(s): 2 to 5 expected."
    "cemdc2_fix(z)",                "cemdc2_fix: Wrong number of input argument(s): 2 to 5 expected."
];
for k = 1:size(count_cases, "r")
    assert_checkerror(count_cases(k, 1), count_cases(k, 2), 77);
end
for command = ["emdc", "emdc_fix", "cemdc", "cemdc_fix", "cemdc2", "cemdc2_fix"]
    assert_checkerror("[a, b, c] = " + command + "([], z)", ..
                      command + ": Wrong number of output argument(s): 1 to 2 expected.", 78);
end
// The argument count is checked before the result count.
assert_checkerror("[a, b, c] = emdc(x)", "emdc: Wrong number of input argument(s): 2 to 4 expected.", 77);

// After all of that the session still decomposes, and left the arguments alone.
assert_checkequal(x, sin((0:99) / 3));
[imf, it] = emdc([], x);
assert_checkalmostequal(sum(imf, "r"), x, [], 1e-12);
[imf, it] = cemdc([], z);
assert_checkalmostequal(sum(imf, "r"), z, [], 1e-12);
