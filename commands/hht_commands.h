// The Hilbert spectral analysis commands, reached through the gateway's
// table only (they are not exported).
//   [amp, freq] = hhtc(T, IMF)
//   [S, taxis, faxis] = hhspectrumc(T, IMF [, NB_FREQ [, FMIN, FMAX]])
//   [significant, energy, period, bound] = imf_significance(IMF [, ALPHA])
#ifndef EMD_COMMANDS_HHT_COMMANDS_H
#define EMD_COMMANDS_HHT_COMMANDS_H

#ifdef __cplusplus
extern "C" {
#endif

int int_hhtc(char *fname) noexcept;
int int_hhspectrumc(char *fname) noexcept;
int int_imf_significance(char *fname) noexcept;

#ifdef __cplusplus
}
#endif

#endif  // EMD_COMMANDS_HHT_COMMANDS_H
