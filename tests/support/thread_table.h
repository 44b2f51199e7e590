// The thread counts a determinism test holds against one thread.
//
// ThreadSanitizer runs these programs ten to twenty times slower, and what it
// looks for, a race, shows on any count of several threads: its build runs a
// shorter table, which still takes every threaded path. The other builds run
// the whole table.
#ifndef EMD_TESTS_SUPPORT_THREAD_TABLE_H
#define EMD_TESTS_SUPPORT_THREAD_TABLE_H

#include <initializer_list>
#include <vector>

#if defined(__SANITIZE_THREAD__)
#  define EMD_TESTS_UNDER_TSAN 1
#elif defined(__has_feature)
#  if __has_feature(thread_sanitizer)
#    define EMD_TESTS_UNDER_TSAN 1
#  endif
#endif

namespace emdtest {

inline std::vector<int> thread_table(std::initializer_list<int> full, std::initializer_list<int> under_tsan) {
#if defined(EMD_TESTS_UNDER_TSAN)
    (void)full;
    return under_tsan;
#else
    (void)under_tsan;
    return full;
#endif
}

}  // namespace emdtest

#endif  // EMD_TESTS_SUPPORT_THREAD_TABLE_H
