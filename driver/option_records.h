// The option records of include/emd.h carry their own size, set by their
// *_init routine, so that a record can grow at its end without breaking a
// program built against an older header.
#ifndef EMD_DRIVER_OPTION_RECORDS_H
#define EMD_DRIVER_OPTION_RECORDS_H

namespace emd::detail {

// True for a record of a size this library reads. Only the current size
// exists so far; when a field is added, the sizes of earlier headers join
// here and the fields they lack take their defaults.
template <class Record>
bool record_known(const Record &record) noexcept {
    return record.size == sizeof(Record);
}

}  // namespace emd::detail

#endif  // EMD_DRIVER_OPTION_RECORDS_H
