#!/usr/bin/env bash
# check_exports.sh LIBRARY HOST_LIBRARY EXPORTS_LIST...
# The library defines exactly the names of the lists together, plain; the
# host operations stay undefined in it and are defined by the host library.
set -euo pipefail
lib=$1 host=$2
shift 2
status=0
defined=$(nm -D --defined-only "$lib" | awk '{print $3}' | sed 's/@.*//' | sort -u)
expected=$(cat "$@" | sort -u)
if [ "$defined" != "$expected" ]; then
  echo "exported names differ from $(for list in "$@"; do basename "$list"; done | paste -sd+):"
  diff <(echo "$expected") <(echo "$defined") || true
  status=1
fi
undefined=$(nm -D --undefined-only "$lib" | awk '{print $2}' | sed 's/@.*//' | sort -u)
for op in getVarAddressFromPosition getVarType isVarComplex getMatrixOfDouble getComplexMatrixOfDouble getMatrixOfString \
          createMatrixOfDouble createComplexMatrixOfDouble allocMatrixOfDouble allocComplexMatrixOfDouble printError Scierror sciprint mexWarnMsgTxt \
          checkrhs_ checklhs_ putlhsvar_ sci_gateway_without_putlhsvar MyHeapAlloc pvApiCtx com_ intersci_; do
  grep -qx "$op" <<<"$undefined" || { echo "host operation $op is not left undefined"; status=1; }
  nm -D --defined-only "$host" | awk '{print $3}' | grep -qx "$op" || { echo "the host does not define $op"; status=1; }
done
# Second names are the very routine of their first name.
addr() { nm -D --defined-only "$lib" | awk -v n="$1" '$3 == n {print $1}'; }
for pair in init_local_mean:c2_init_local_mean free_local_mean:c2_free_local_mean \
            init_imf_list:c_init_imf_list free_imf_list:c_free_imf_list c_stop_sifting:c2_stop_sifting; do
  first=${pair%%:*} second=${pair##*:}
  if [ -z "$(addr "$first")" ] || [ "$(addr "$first")" != "$(addr "$second")" ]; then
    echo "$second is not at the address of $first"; status=1
  fi
done
exit $status
