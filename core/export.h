// Second export names: one routine reachable under two names at one address.
#ifndef EMD_CORE_EXPORT_H
#define EMD_CORE_EXPORT_H

// Put on the declaration of the second name, in the file that defines the
// first: extern "C" EMD_API T second(args) noexcept EMD_SECOND_NAME_OF(first);
#define EMD_SECOND_NAME_OF(first) __attribute__((alias(#first)))

#endif  // EMD_CORE_EXPORT_H
