#!/usr/bin/env bash
# check_engine_exports.sh LIBRARY EXPORTS_LIST
# The engine library defines exactly the listed names and leaves nothing of
# a host undefined: a program of include/emd.h alone loads it.
set -euo pipefail
lib=$1 list=$2
status=0
defined=$(nm -D --defined-only "$lib" | awk '{print $3}' | sed 's/@.*//' | sort -u)
expected=$(sort -u "$list")
if [ "$defined" != "$expected" ]; then
  echo "exported names differ from $(basename "$list"):"
  diff <(echo "$expected") <(echo "$defined") || true
  status=1
fi
undefined=$(nm -D --undefined-only "$lib" | awk '{print $2}' | sed 's/@.*//' | sort -u)
for op in getVarAddressFromPosition getVarType isVarComplex getMatrixOfDouble getComplexMatrixOfDouble getMatrixOfString \
          createMatrixOfDouble createComplexMatrixOfDouble allocMatrixOfDouble allocComplexMatrixOfDouble printError Scierror sciprint mexWarnMsgTxt \
          checkrhs_ checklhs_ putlhsvar_ sci_gateway_without_putlhsvar MyHeapAlloc pvApiCtx com_ intersci_; do
  if grep -qx "$op" <<<"$undefined"; then echo "the engine needs the host operation $op"; status=1; fi
done
exit $status
