// The binding between the engine and its Java host: the callbacks the host
// hands over at start (SetJNIEnv), colour conversion between the host's and
// the engine's byte order, the orientation flag, the copiers of the range and
// bookclip records shared by many host calls, SIGUSR1 handling, the
// autofilter state callback, and the attachment of engine threads to the VM.
#pragma once

#include <jni.h>

#include <cstdint>

#include "common/geometry/KrExport.h"
#include "interface/KeloRange.h"
#include "interface/KrHostBinding.h"
#include "interface/keloBookClip.h"

// The host's event-process callback: called with the address of a host
// message record and two further values the host may ignore.
typedef int32_t (*KrEventProcessFn)(void* message, intptr_t value, void* data);
// The host function that yields the JNI environment of the calling thread
// (null when that thread has none).
typedef JNIEnv* (*KrGetJNIEnvFn)(void);

KR_BEGIN_C

// Process-wide binding values, all null until SetJNIEnv. Plain stores: the
// host sets them on its own thread before it sends any event.
extern KrEventProcessFn BEventProcess;
extern KrEventProcessFn BPreviewEventProcess;  // kept for the host; the engine never calls it
extern KrGetJNIEnvFn getJNIEnv;
extern KrHostBinding* gJNIHandle;  // borrowed from the host
extern int32_t gOrientation;

// Stores the three functions, and the record when it is not null (a later
// call with null keeps the earlier record), then loads the text converters:
// 1 when they are available, else 0.
KR_EXPORT_ATTR int32_t SetJNIEnv(KrEventProcessFn eventProcess, KrEventProcessFn previewProcess,
                                 KrGetJNIEnvFn jniEnv, KrHostBinding* binding);

KR_EXPORT_ATTR void setOrientation(int32_t orientation);
KR_EXPORT_ATTR int32_t getOrientation(void);

// Host colours are ARGB with red in bits 16-23; the engine keeps red in bits
// 0-7 and blue in bits 16-23. Host 0 is "no colour" (0xFFFFFFFF) for the
// engine; the engine's "no colour" and 0x00FCFCFC go back to the host as 0.
KR_EXPORT_ATTR uint32_t changeBGRColor(uint32_t hostColour);
KR_EXPORT_ATTR uint32_t changeRGBColor(uint32_t engineColour);

// Range records. The ID table holds the eight field IDs in KeloRange order;
// a field that cannot be found keeps a null ID and is skipped by the copiers.
// GetRangeID answers 1 when all eight were found, else 0.
KR_EXPORT_ATTR int32_t GetRangeID(JNIEnv* env, jclass rangeClass, jfieldID ids[8]);
KR_EXPORT_ATTR void SetRangeField2Java(JNIEnv* env, jobject range, const jfieldID ids[8],
                                       const KeloRange* value);
KR_EXPORT_ATTR void SetRangeField2Native(JNIEnv* env, jobject range, const jfieldID ids[8],
                                         KeloRange* value);

// Bookclip records: the String fields szClipName and szFilePath of the host
// object of class bookClipClass. Both answer 1 when the fields were found.
KR_EXPORT_ATTR int32_t SetBookClipField2Native(JNIEnv* env, jclass bookClipClass, jobject bookClip,
                                               keloBookClip* out);
KR_EXPORT_ATTR int32_t SetBookClipField2Java(JNIEnv* env, jclass bookClipClass, jobject bookClip,
                                             const keloBookClip* value);

// Installs _signal_usr1 as the SIGUSR1 handler.
KR_EXPORT_ATTR void regSignal(void);
// Absorbs SIGUSR1; any other signal gets its default action back.
void _signal_usr1(int signalNumber);

// Handed to the engine with a sheet filter command; reports the autofilter
// state word to the host (2 for state 0, 1 for state 1, else 0).
KR_EXPORT_ATTR void callback_AutoFilterCommand(void* unused, int32_t* state);

// Attach and detach the calling thread to and from the host's VM (the one in
// the binding record). 1 on success; 0 without a record or VM, or when the VM
// refuses.
KR_EXPORT_ATTR int32_t BAttachCurrentThread(void);
KR_EXPORT_ATTR int32_t BDetachCurrentThread(void);

KR_END_C

// The state callback_AutoFilterCommand reports for the state word s (read as
// unsigned): 2 for 0, 1 for 1, 0 otherwise.
int32_t KrAutoFilterHostState(uint32_t state);

// The JNI environment of the calling thread through the host's function; null
// when the host gave none or the thread has none.
JNIEnv* KrHostEnv();
