/* The plain exports of libKeystrel.so that outside callers bind by name. Texts are
 * NUL-terminated Windows-1252 in caller-owned buffers; results are 1 for success, 0 for
 * failure. Output buffers carry no size: the caller gives room for the longest value it
 * expects. */
#ifndef KEYSTREL_EXPORTS_H
#define KEYSTREL_EXPORTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Saves a card in place of the one held; copies its temporary id into TempID. */
uint8_t SaveSensitiveCCData(const char* CardNumber, const char* TrackData, const char* Expiry,
                            const char* ExtraText, char* TempID);
typedef uint8_t (*SaveSensitiveCCDataFn)(const char*, const char*, const char*, const char*, char*);

/* The card saved under TempID, for a caller that passes the caller marker; Delete non-zero
 * removes it. */
uint8_t GetSensitiveCCDataUsingID(const char* TempID, const char* CallerMarker, char* CardNumber,
                                  char* TrackData, char* Expiry, char* ExtraText, uint8_t Delete);
typedef uint8_t (*GetSensitiveCCDataUsingIDFn)(const char*, const char*, char*, char*, char*, char*,
                                               uint8_t);

/* The card whose masked number is MaskedCC (and whose expiry is ExpiryFilter unless that is
 * empty), or the latest card for "GET_LAST", for a caller that passes the caller marker. */
uint8_t GetSensitiveCCDataUsingMaskedCC(const char* MaskedCC, const char* ExpiryFilter,
                                        const char* CallerMarker, char* CardNumber, char* TrackData,
                                        char* Expiry, char* ExtraText, uint8_t Delete);
typedef uint8_t (*GetSensitiveCCDataUsingMaskedCCFn)(const char*, const char*, const char*, char*,
                                                     char*, char*, char*, uint8_t);

#ifdef __cplusplus
}
#endif

#endif
