// The simulated host: a stack of argument matrices, the command block and
// result table the gateway reads, the variable operations, and a record of
// every message and result the library produced.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "emd_host.h"
#include "gateway/host.h"

namespace {

// A host's matrix storage: allocMatrixOfDouble hands its doubles over
// unwritten, as a real host's does, so that filling them is the library's
// only pass over them.
template <class T>
struct Unwritten : std::allocator<T> {
    // Keeps containers on this allocator when they rebind it. A rebind inherited from
    // std::allocator would name the plain allocator and lose the construct overloads below.
    template <class U>
    struct rebind {
        using other = Unwritten<U>;
    };
    Unwritten() = default;
    template <class U>
    Unwritten(const Unwritten<U> &) noexcept {}
    // Chosen when a vector grows by resize(count) with no value. Default initialisation leaves a
    // double unwritten, where the standard allocator would set it to zero.
    template <class U>
    void construct(U *p) noexcept {
        ::new (static_cast<void *>(p)) U;
    }
    // Handles construction from a value, as in assign and in copies of a vector, so those elements
    // are initialised as usual.
    template <class U, class... Args>
    void construct(U *p, Args &&...args) {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

using Doubles = std::vector<double, Unwritten<double>>;

// One stack entry, either a matrix of doubles or a string. The imag vector is filled only when
// complex is set, and text is used only for the string type.
struct Variable {
    int header = 0;  // its address is the variable's address on the stack
    int type = EMDH_TYPE_DOUBLE;
    bool complex = false;
    int rows = 0;
    int cols = 0;
    Doubles real;
    Doubles imag;
    std::string text;
};

// Fails the call whose number within a run equals nth. Calls are counted from 1, so an nth of 0
// matches none.
struct ScriptedFailure {
    int nth = 0;
    int code = 0;
};

// All state of the simulated host apart from the exported globals. It has three lifetimes: the
// records of one run, cleared by clear_run; arguments and scripted failures, kept until
// emdh_reset; and the gateway and heap counter, which outlive both.
struct Host {
    emdh_gateway gateway = nullptr;
    // Keyed by position, from 1, with gaps allowed. Map nodes do not move when others are added or
    // erased, so the header addresses and data pointers given to the library survive the creation
    // of other variables.
    std::map<int, Variable> stack;
    // Number of arguments, and also the highest argument position. Entries above it were made by a
    // command.
    int pushed = 0;

    std::vector<std::pair<int, std::string>> errors;
    std::vector<int> print_errors;
    std::vector<std::string> count_errors;
    std::string console;
    std::string warnings;
    std::vector<int> created;
    std::vector<Variable> outputs;
    int putlhsvar_calls = 0;
    int heap_allocations = 0;

    std::map<std::string, ScriptedFailure> failures;
    // Calls made to each scriptable operation during the current run, whether or not a failure is
    // scripted for it.
    std::map<std::string, int> calls;
    bool fail_rhs = false;
    bool fail_lhs = false;
    bool fail_putlhsvar = false;

    // Keeps positions 1 to pushed and drops the rest: with two arguments pushed, a matrix left at
    // position 3 by the last command goes. Failure scripts stay, so they apply again in the next
    // run.
    void clear_run() {
        errors.clear();
        print_errors.clear();
        count_errors.clear();
        console.clear();
        warnings.clear();
        created.clear();
        outputs.clear();
        putlhsvar_calls = 0;
        calls.clear();
        // Results of an earlier run must not stand in for missing ones.
        for (auto it = stack.begin(); it != stack.end();)
            it = it->first > pushed ? stack.erase(it) : std::next(it);
    }
};

// Built on first use, so it does not depend on the order in which static objects of different
// files are initialised.
Host &host() {
    static Host h;
    return h;
}

// The gateway's table, in its order: a name's position is its command index.
const char *const kCommandNames[] = {"emdc",   "emdc_fix", "cemdc", "cemdc_fix", "cemdc2",
                                     "cemdc2_fix", "eemdc", "ceemdanc", "hhtc", "hhspectrumc", "imf_significance",
                                     "memdc", "memdc_fix", "emd_sift"};
constexpr int kCommandCount = static_cast<int>(sizeof kCommandNames / sizeof kCommandNames[0]);

// Error codes of the variable operations.
enum { kInvalidPosition = 15, kInvalidAddress = 16, kWrongType = 17, kInvalidSize = 18 };

SciErr ok_record() {
    SciErr e{};
    return e;
}

// The record stores the pointer, not a copy of the text, so message must outlive it. Callers pass
// string literals, which also must not be written to through pstMsg.
SciErr error_record(int code, const char *message) {
    SciErr e{};
    e.iErr = code;
    e.iMsgCount = 1;
    e.pstMsg[0] = const_cast<char *>(message);
    return e;
}

// A scripted failure of this call of the operation, if one was asked for.
bool scripted(const char *operation, SciErr &out) {
    Host &h = host();
    // Counted before looking for a script, so nth refers to all calls in the run. With nth 2, call
    // 1 passes, call 2 fails and call 3 passes again.
    const int call = ++h.calls[operation];
    auto it = h.failures.find(operation);
    if (it == h.failures.end() || it->second.nth != call) return false;
    out = error_record(it->second.code, "scripted failure");
    return true;
}

// Identifies a variable by comparing header addresses, without reading through the pointer. An
// address that matches no entry, null included, gives null, which the readers turn into an error
// record.
Variable *find(int *address) {
    for (auto &[position, v] : host().stack)
        if (&v.header == address) return &v;
    return nullptr;
}

// Formats in two passes: the first measures, the second writes. An empty result and a formatting
// error both give an empty string.
std::string format(const char *fmt, va_list args) {
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // second pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (length <= 0) return {};
    // One extra char holds the NUL that vsnprintf writes; the resize below removes it. "%s:
    // interrupted.\n" with emdc measures 19, so the buffer has 20 chars and the text ends at 19.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), fmt, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// A negative size returns 0 and uses up no position. Otherwise the variable takes the next
// argument position, replacing any result that a previous run left there.
int push(Variable v) {
    Host &h = host();
    if (v.rows < 0 || v.cols < 0) return 0;
    const int position = ++h.pushed;
    h.stack[position] = std::move(v);
    return position;
}

// Common body of both create operations. It copies the caller's data, lists the position in
// created and leaves the stack untouched on any error.
SciErr create(int position, int rows, int cols, const double *real, const double *imag, bool complex,
              const char *operation) {
    SciErr e{};
    // Tested before the arguments, so a call with invalid arguments is still counted and a
    // scripted code takes precedence over the validation error.
    if (scripted(operation, e)) return e;
    if (position < 1 || rows < 0 || cols < 0) return error_record(kInvalidSize, "invalid position or size");
    // Widened before multiplying: 50000 x 50000 is 2500000000, beyond a 32-bit int.
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    // Null data is accepted for an empty matrix, where nothing is read.
    if (count != 0 && (real == nullptr || (complex && imag == nullptr)))
        return error_record(kInvalidSize, "no data");
    // Filled completely before it replaces the stack entry, so the source may even belong to the
    // variable now at that position.
    Variable v;
    v.complex = complex;
    v.rows = rows;
    v.cols = cols;
    v.real.assign(real, real + count);
    if (complex) v.imag.assign(imag, imag + count);
    Host &h = host();
    h.stack[position] = std::move(v);
    h.created.push_back(position);
    return ok_record();
}

// Common body of both alloc operations. The caller receives pointers into the stack's own storage
// and writes the result there, so replacing or clearing that position makes them invalid.
SciErr allocate_matrix(int position, int rows, int cols, double **real, double **imag, bool complex,
                       const char *operation) {
    SciErr e{};
    if (scripted(operation, e)) return e;
    if (position < 1 || rows < 0 || cols < 0 || real == nullptr || (complex && imag == nullptr))
        return error_record(kInvalidSize, "invalid position, size or pointer");
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    Variable v;
    v.complex = complex;
    v.rows = rows;
    v.cols = cols;
    // Goes through the allocator's construct without a value, so the doubles stay unwritten until
    // the library fills them.
    v.real.resize(count);
    if (complex) v.imag.resize(count);
    Host &h = host();
    // The pointers are taken from the entry in the map, not from the local variable, which has
    // been moved from and ends with this call.
    Variable &placed = h.stack[position] = std::move(v);
    h.created.push_back(position);
    *real = placed.real.data();
    if (complex) *imag = placed.imag.data();
    return ok_record();
}

// Both limits are inclusive. A missing limit counts as out of bounds.
bool in_bounds(int count, const int *minimum, const int *maximum) {
    return minimum != nullptr && maximum != nullptr && count >= *minimum && count <= *maximum;
}

// Returns 1 to accept and 0 to reject. A rejection is recorded twice with the same text: in
// count_errors, and in errors under code 77, so both lists show it.
int check_count(const char *what, bool scripted_failure, int count, char *fname, int *minimum, int *maximum,
                unsigned long length) {
    if (!scripted_failure && in_bounds(count, minimum, maximum)) return 1;
    // Uses the explicit length, so fname needs no terminating NUL.
    const std::string name(fname, fname + length);
    char text[256];
    std::snprintf(text, sizeof text, "%s: Wrong number of %s: %d to %d expected.\n", name.c_str(), what,
                  minimum ? *minimum : 0, maximum ? *maximum : 0);
    host().count_errors.emplace_back(text);
    host().errors.emplace_back(77, text);
    return 0;
}

}  // namespace

// ---- The host operations the library calls ----

extern "C" {

void *pvApiCtx = nullptr;
// Filled by emdh_run_raw before the gateway runs, then read by the count checks and putlhsvar_.
emd_host_command_block com_ = {0, 0, 0};
emd_host_result_table intersci_ = {{0}};

// Hands out the address of the entry's header as a handle. It does not point at matrix data; the
// other operations take it back and look it up with find.
SciErr getVarAddressFromPosition(void *, int position, int **address) {
    SciErr e{};
    if (scripted("getVarAddressFromPosition", e)) return e;
    auto it = host().stack.find(position);
    if (address == nullptr || position < 1 || it == host().stack.end())
        return error_record(kInvalidPosition, "invalid argument position");
    *address = &it->second.header;
    return ok_record();
}

SciErr getVarType(void *, int *address, int *type) {
    SciErr e{};
    if (scripted("getVarType", e)) return e;
    Variable *v = find(address);
    if (v == nullptr || type == nullptr) return error_record(kInvalidAddress, "invalid variable address");
    *type = v->type;
    return ok_record();
}

// Gives 0 for a real matrix, a string or an unknown address alike, and has no scripted failure.
int isVarComplex(void *, int *address) {
    Variable *v = find(address);
    return v != nullptr && v->type == EMDH_TYPE_DOUBLE && v->complex ? 1 : 0;
}

// As hosts do, a complex matrix read as a real one hands over its real part.
SciErr getMatrixOfDouble(void *, int *address, int *rows, int *cols, double **real) {
    SciErr e{};
    if (scripted("getMatrixOfDouble", e)) return e;
    Variable *v = find(address);
    if (v == nullptr) return error_record(kInvalidAddress, "invalid variable address");
    if (v->type != EMDH_TYPE_DOUBLE) return error_record(kWrongType, "not a matrix of doubles");
    if (rows) *rows = v->rows;
    if (cols) *cols = v->cols;
    if (real) *real = v->real.data();
    return ok_record();
}

// Each string variable here holds a single 1 x 1 string, so only element 0 of lengths and strings
// is used. Unlike the readers of doubles, this one requires rows and cols.
SciErr getMatrixOfString(void *, int *address, int *rows, int *cols, int *lengths, char **strings) {
    SciErr e{};
    if (scripted("getMatrixOfString", e)) return e;
    Variable *v = find(address);
    if (v == nullptr || rows == nullptr || cols == nullptr) return error_record(kInvalidAddress, "invalid variable address");
    if (v->type != EMDH_TYPE_STRING) return error_record(kWrongType, "not a matrix of strings");
    *rows = v->rows;
    *cols = v->cols;
    if (lengths != nullptr) lengths[0] = static_cast<int>(v->text.size());
    // Copies the NUL too, so a text of 4 chars writes 5 bytes. The strings are filled only when
    // lengths is passed as well.
    if (lengths != nullptr && strings != nullptr && strings[0] != nullptr)
        std::memcpy(strings[0], v->text.c_str(), v->text.size() + 1);
    return ok_record();
}

// Stricter than getMatrixOfDouble: a real matrix is refused with the wrong-type code, so callers
// should test isVarComplex first.
SciErr getComplexMatrixOfDouble(void *, int *address, int *rows, int *cols, double **real, double **imag) {
    SciErr e{};
    if (scripted("getComplexMatrixOfDouble", e)) return e;
    Variable *v = find(address);
    if (v == nullptr) return error_record(kInvalidAddress, "invalid variable address");
    if (v->type != EMDH_TYPE_DOUBLE || !v->complex) return error_record(kWrongType, "not a complex matrix");
    if (rows) *rows = v->rows;
    if (cols) *cols = v->cols;
    if (real) *real = v->real.data();
    if (imag) *imag = v->imag.data();
    return ok_record();
}

SciErr allocMatrixOfDouble(void *, int position, int rows, int cols, double **real) {
    return allocate_matrix(position, rows, cols, real, nullptr, false, "allocMatrixOfDouble");
}

SciErr allocComplexMatrixOfDouble(void *, int position, int rows, int cols, double **real, double **imag) {
    return allocate_matrix(position, rows, cols, real, imag, true, "allocComplexMatrixOfDouble");
}

SciErr createMatrixOfDouble(void *, int position, int rows, int cols, const double *real) {
    return create(position, rows, cols, real, nullptr, false, "createMatrixOfDouble");
}

SciErr createComplexMatrixOfDouble(void *, int position, int rows, int cols, const double *real,
                                   const double *imag) {
    return create(position, rows, cols, real, imag, true, "createComplexMatrixOfDouble");
}

// Logs only the code, not the message; a null record is logged as -1.
int printError(SciErr *error, int) {
    host().print_errors.push_back(error != nullptr ? error->iErr : -1);
    return 0;
}

int checkrhs_(char *fname, int *minimum, int *maximum, unsigned long fname_length) {
    return check_count("input arguments", host().fail_rhs, com_.rhs, fname, minimum, maximum, fname_length);
}

int checklhs_(char *fname, int *minimum, int *maximum, unsigned long fname_length) {
    return check_count("output arguments", host().fail_lhs, com_.lhs, fname, minimum, maximum, fname_length);
}

// Publishes in two passes. The first checks that every requested result exists, so a missing one
// fails before anything leaves the stack; the second copies or moves them in result order. Returns
// 1 on success and 0 on failure.
int putlhsvar_(void) {
    Host &h = host();
    ++h.putlhsvar_calls;
    if (h.fail_putlhsvar) return 0;
    std::vector<Variable> published;
    // A request for 0 results still publishes one, and the table size caps the count at 8.
    const int results = com_.lhs < 1 ? 1 : com_.lhs;
    const int count = results < EMD_HOST_MAX_RESULTS ? results : EMD_HOST_MAX_RESULTS;
    for (int k = 1; k <= count; ++k) {
        // Positions start at 1, so a table entry still at 0 finds nothing and ends here with error
        // 78.
        if (h.stack.find(intersci_.lhsvar[k - 1]) == h.stack.end()) {
            h.errors.emplace_back(78, "putlhsvar_: a result has no value.\n");
            return 0;
        }
    }
    // A host hands its results over without copying them: each created one
    // moves out of the stack, unless a later result is the same variable
    // (an argument published as a result stays where it is).
    for (int k = 1; k <= count; ++k) {
        const int position = intersci_.lhsvar[k - 1];
        // With rhs 2 and table entries 3, 3, 1, the first 3 is copied because it comes again, the
        // second is moved out and erased, and argument 1 is copied and stays.
        bool keep = position <= com_.rhs;
        for (int later = k + 1; later <= count; ++later) keep = keep || intersci_.lhsvar[later - 1] == position;
        auto it = h.stack.find(position);
        if (keep) {
            published.push_back(it->second);
        } else {
            published.push_back(std::move(it->second));
            h.stack.erase(it);
        }
    }
    h.outputs = std::move(published);
    return 1;
}

// Only runs the function; it publishes nothing, so putlhsvar_ has to be called separately for
// results to appear.
int sci_gateway_without_putlhsvar(char *fname, emd_host_gatefunc function) {
    return function != nullptr ? function(fname) : 0;
}

// Memory comes from malloc and the host keeps no pointer to it, so emdh_reset does not release it.
void *MyHeapAlloc(size_t size, const char *, int) {
    ++host().heap_allocations;
    return std::malloc(size);
}

// Records the message and returns normally. It does not unwind the command, so the calling code
// must return by itself after an error.
int Scierror(int code, const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    host().errors.emplace_back(code, format(fmt, args));
    va_end(args);
    return 0;
}

void sciprint(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    host().console += format(fmt, args);
    va_end(args);
}

void mexWarnMsgTxt(const char *text) {
    if (text != nullptr) host().warnings += text;
}

// ---- Driving the host ----

void emdh_set_gateway(emdh_gateway gateway) { host().gateway = gateway; }

// Leaves the gateway, pvApiCtx and the heap counter as they are, so the same session can go on
// with new arguments.
void emdh_reset(void) {
    Host &h = host();
    h.stack.clear();
    h.pushed = 0;
    h.failures.clear();
    h.fail_rhs = h.fail_lhs = h.fail_putlhsvar = false;
    h.clear_run();
}

int emdh_push_double(int rows, int cols, const double *real) {
    Variable v;
    v.rows = rows;
    v.cols = cols;
    // Data are read only for a non-empty size, so real may be null for an empty matrix; push then
    // refuses negative sizes.
    if (rows > 0 && cols > 0) v.real.assign(real, real + static_cast<std::size_t>(rows) * cols);
    return push(std::move(v));
}

int emdh_push_complex(int rows, int cols, const double *real, const double *imag) {
    Variable v;
    v.complex = true;
    v.rows = rows;
    v.cols = cols;
    if (rows > 0 && cols > 0) {
        const std::size_t count = static_cast<std::size_t>(rows) * cols;
        v.real.assign(real, real + count);
        v.imag.assign(imag, imag + count);
    }
    return push(std::move(v));
}

int emdh_push_string(const char *text) {
    Variable v;
    v.type = EMDH_TYPE_STRING;
    v.rows = 1;
    v.cols = 1;
    v.text = text != nullptr ? text : "";
    return push(std::move(v));
}

// Clears the last run's records, sets up the command block and calls the gateway, whose return
// value is ignored. The counts are taken as given, so rhs may differ from the number of arguments
// pushed.
void emdh_run_raw(int command_index, int rhs, int lhs) {
    Host &h = host();
    h.clear_run();
    com_.command = command_index;
    com_.rhs = rhs;
    com_.lhs = lhs;
    // Zeroed so that a result the command does not assign is reported by putlhsvar_ instead of
    // reusing a position from an earlier run.
    for (int &entry : intersci_.lhsvar) entry = 0;
    if (h.gateway != nullptr) h.gateway();
}

int emdh_run(const char *command, int lhs) {
    if (command == nullptr) return -1;
    for (int k = 0; k < kCommandCount; ++k) {
        if (std::strcmp(command, kCommandNames[k]) == 0) {
            // Command indices start at 1: cemdc is at index 2 of the table and runs as command 3.
            // An unknown name returns -1 and leaves the previous run's records in place.
            emdh_run_raw(k + 1, host().pushed, lhs);
            return 0;
        }
    }
    return -1;
}

int emdh_error_count(void) { return static_cast<int>(host().errors.size()); }

int emdh_error_code(int k) {
    const auto &e = host().errors;
    return k >= 0 && k < static_cast<int>(e.size()) ? e[static_cast<std::size_t>(k)].first : 0;
}

// The pointer belongs to the host's record, so copy the text before the next run or reset. An
// index out of range gives an empty string.
const char *emdh_error_text(int k) {
    const auto &e = host().errors;
    return k >= 0 && k < static_cast<int>(e.size()) ? e[static_cast<std::size_t>(k)].second.c_str() : "";
}

int emdh_print_error_count(void) { return static_cast<int>(host().print_errors.size()); }

int emdh_print_error_code(int k) {
    const auto &e = host().print_errors;
    return k >= 0 && k < static_cast<int>(e.size()) ? e[static_cast<std::size_t>(k)] : 0;
}

const char *emdh_console(void) { return host().console.c_str(); }
const char *emdh_warnings(void) { return host().warnings.c_str(); }

int emdh_count_error_count(void) { return static_cast<int>(host().count_errors.size()); }

const char *emdh_count_error_text(int k) {
    const auto &e = host().count_errors;
    return k >= 0 && k < static_cast<int>(e.size()) ? e[static_cast<std::size_t>(k)].c_str() : "";
}

int emdh_created_count(void) { return static_cast<int>(host().created.size()); }

int emdh_created_position(int k) {
    const auto &c = host().created;
    return k >= 0 && k < static_cast<int>(c.size()) ? c[static_cast<std::size_t>(k)] : 0;
}

int emdh_putlhsvar_calls(void) { return host().putlhsvar_calls; }
int emdh_output_count(void) { return static_cast<int>(host().outputs.size()); }

// Hands out pointers into the variable without copying. Null output pointers are skipped, and imag
// is set to null for a real matrix.
static int describe(const Variable &v, int *rows, int *cols, const double **real, const double **imag) {
    if (rows) *rows = v.rows;
    if (cols) *cols = v.cols;
    if (real) *real = v.real.data();
    if (imag) *imag = v.complex ? v.imag.data() : nullptr;
    return 1;
}

// Counts from 1 like the result table, whereas the message and created lists count from 0.
int emdh_output(int k, int *rows, int *cols, const double **real, const double **imag) {
    const auto &o = host().outputs;
    if (k < 1 || k > static_cast<int>(o.size())) return 0;
    return describe(o[static_cast<std::size_t>(k - 1)], rows, cols, real, imag);
}

// Looks on the stack, not among the published outputs, and returns 0 for a string or an unused
// position.
int emdh_argument(int position, int *rows, int *cols, const double **real, const double **imag) {
    auto it = host().stack.find(position);
    if (it == host().stack.end() || it->second.type != EMDH_TYPE_DOUBLE) return 0;
    return describe(it->second, rows, cols, real, imag);
}

void *emdh_context(void) { return pvApiCtx; }

const char *emdh_context_name(void) {
    const auto *record = static_cast<const emd_host_context *>(pvApiCtx);
    return record != nullptr && record->pstName != nullptr ? record->pstName : "";
}

int emdh_heap_allocations(void) { return host().heap_allocations; }

// A second script for the same operation replaces the first. The name must equal the one the
// operation passes to scripted; any other is stored but has no effect.
void emdh_fail_operation(const char *operation, int nth, int code) {
    if (operation != nullptr) host().failures[operation] = ScriptedFailure{nth, code};
}

// The flag stays set over later runs until emdh_reset, and an unknown name is ignored.
void emdh_fail_check(const char *which) {
    if (which == nullptr) return;
    Host &h = host();
    if (std::strcmp(which, "rhs") == 0) h.fail_rhs = true;
    if (std::strcmp(which, "lhs") == 0) h.fail_lhs = true;
    if (std::strcmp(which, "putlhsvar") == 0) h.fail_putlhsvar = true;
}

}  // extern "C"
