#!/usr/bin/env bash
# check_dll_exports.sh EMD_C_DLL EXPORTS_LIST...
# The DLL's export table lists exactly the names of the lists together, plain; no
# entry forwards elsewhere; each second name has the RVA of its first name;
# the host operations are imported from emd_host.dll, and nothing but
# Windows' own system DLLs is needed besides it.
set -euo pipefail
dll=$1
shift
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
status=0
dump=$("$objdump" -p "$dll")

# [Ordinal/Name Pointer] Table: "[  i] name", i indexing the address table.
names=$(awk '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next} on && /^$/ {on = 0} on {print $2 " " $3}' \
        <<<"$dump" | tr -d '[]')
# Export Address Table: "[  i] +base[  o] RVA Export RVA".
rvas=$(awk '/^Export Address Table -- Ordinal Base/ {on = 1; next} on && /^$/ {on = 0} on' <<<"$dump")

exported=$(awk '{print $2}' <<<"$names" | sort)
expected=$(cat "$@" | sort)
if [ "$exported" != "$expected" ]; then
  echo "$(basename "$dll"): exported names differ from $(for list in "$@"; do basename "$list"; done | paste -sd+) (< expected, > exported):"
  diff <(echo "$expected") <(echo "$exported") || true
  status=1
fi
if grep -v 'Export RVA$' <<<"$rvas" | grep -q .; then
  echo "$(basename "$dll"): some entries are not plain exports:"
  grep -v 'Export RVA$' <<<"$rvas"
  status=1
fi

rva_of() {
  local index
  index=$(awk -v n="$1" '$2 == n {print $1}' <<<"$names")
  [ -n "$index" ] || return 0
  awk -v i="$index" '{gsub(/[][]/, " ")} $1 == i {print $4}' <<<"$rvas"
}
for pair in init_local_mean:c2_init_local_mean free_local_mean:c2_free_local_mean \
            init_imf_list:c_init_imf_list free_imf_list:c_free_imf_list c_stop_sifting:c2_stop_sifting; do
  first=${pair%%:*} second=${pair##*:}
  a=$(rva_of "$first") b=$(rva_of "$second")
  if [ -z "$a" ] || [ "$a" != "$b" ]; then
    echo "$(basename "$dll"): $second (RVA ${b:-none}) is not at the RVA of $first (${a:-none})"
    status=1
  fi
done

# Imports: Windows' own DLLs, and the host operations from emd_host.dll.
for imported in $(awk '/DLL Name:/ {print $3}' <<<"$dump"); do
  case "${imported,,}" in
    kernel32.dll | msvcrt.dll | api-ms-win-*.dll | emd_host.dll) ;;
    *) echo "$(basename "$dll") needs $imported"; status=1 ;;
  esac
done
from_host=$(awk '/DLL Name: emd_host.dll/ {on = 1; getline; next} on && /^$/ {on = 0} on {print $3}' <<<"$dump")
for op in getVarAddressFromPosition getVarType isVarComplex getMatrixOfDouble getComplexMatrixOfDouble getMatrixOfString \
          createMatrixOfDouble createComplexMatrixOfDouble allocMatrixOfDouble allocComplexMatrixOfDouble printError Scierror sciprint mexWarnMsgTxt \
          checkrhs_ checklhs_ putlhsvar_ sci_gateway_without_putlhsvar MyHeapAlloc pvApiCtx com_ intersci_; do
  grep -qx "$op" <<<"$from_host" || { echo "$(basename "$dll") does not import $op from emd_host.dll"; status=1; }
done

[ $status -eq 0 ] && echo "$(basename "$dll"): $(wc -l <<<"$exported") names exported, second names at the RVA of their first, imports from Windows and emd_host.dll only"
exit $status
