/* The public header is C: this program includes it as C and calls a few
 * routines through the shared library. */
#include <stdio.h>

#include "emd_c.h"

int main(void) {
    emd_complex z = {3.0, 4.0};
    imf_list list = init_imf_list(3);
    double values[3] = {1.0, 2.0, 3.0};
    extr_record record = init_extr(8);
    add_imf(&list, values, 7);
    if (list.count != 1 || list.first->iterations != 7 || list.first->values[2] != 3.0) return 1;
    free_imf_list(list);
    free_extr(record);
    if (emd_fabs(-2.0) != 2.0 || emd_cabs(z) != 5.0 || emd_creal(z) != 3.0) return 1;
    puts("ok");
    return 0;
}
