// The list of IMFs found, in order, each with its iteration count; the
// residue goes last with the count 0. Shared by the six commands.
#include <cstring>

#include "commands/imf_list.h"
#include "core/alloc.h"
#include "core/export.h"
#include "parallel/array_passes.h"

namespace emd::detail {

bool append_node(imf_list &list, const double *values, std::size_t doubles, int iterations, int threads) noexcept {
    HeapArray<double> copy(doubles);
    auto *node = allocate<imf_node>(1);
    if (!copy || node == nullptr) {
        release(node);
        return false;
    }
    copy_doubles(copy.get(), values, doubles, threads);
    node->iterations = iterations;
    node->values = copy.take();
    node->next = nullptr;
    if (list.first == nullptr)
        list.first = node;
    else
        list.last->next = node;
    list.last = node;
    ++list.count;
    return true;
}

std::size_t node_doubles(const imf_list &list, std::size_t per_sample) noexcept {
    return list.length > 0 ? static_cast<std::size_t>(list.length) * per_sample : 0;
}

}  // namespace emd::detail

extern "C" {

EMD_API imf_list init_imf_list(int length) noexcept {
    imf_list list{};
    list.length = length;
    return list;
}

EMD_API imf_list c_init_imf_list(int length) noexcept EMD_SECOND_NAME_OF(init_imf_list);

// A node that cannot be had is not appended: the list stays as it was. The
// drivers use the checked form and stop the command instead.
EMD_API void add_imf(imf_list *list, const double *values, int iterations) noexcept {
    if (list == nullptr) return;
    emd::detail::append_node(*list, values, emd::detail::node_doubles(*list, 1), iterations);
}

EMD_API void c_add_imf(imf_list *list, const emd_complex *values, int iterations) noexcept {
    if (list == nullptr) return;
    emd::detail::append_node(*list, reinterpret_cast<const double *>(values),
                             emd::detail::node_doubles(*list, 2), iterations);
}

EMD_API void free_imf_list(imf_list list) noexcept {
    imf_node *node = list.first;
    while (node != nullptr) {
        imf_node *next = node->next;
        emd::detail::release(node->values);
        emd::detail::release(node);
        node = next;
    }
}

EMD_API void c_free_imf_list(imf_list list) noexcept EMD_SECOND_NAME_OF(free_imf_list);

}  // extern "C"
