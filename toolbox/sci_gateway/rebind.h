// Rebinding a shared library's references to one host function.
#ifndef EMD_TOOLBOX_REBIND_H
#define EMD_TOOLBOX_REBIND_H

namespace emd_toolbox {

// In the shared library that holds `inside_library`, points every reference
// to the function `name` at `function` instead. Returns the number of slots
// rewritten: 0 where the library makes no such reference, or where the
// platform offers no way to do it (the library then keeps calling the host).
int rebind_reference(const void *inside_library, const char *name, void *function) noexcept;

// Gives every slot rewritten above its previous value back.
void restore_references() noexcept;

}  // namespace emd_toolbox

#endif  // EMD_TOOLBOX_REBIND_H
