/* A stand-in for the system's multitouch framework, for tests: the same exported symbols, a
 * device list of two devices (as a minimal array with the two accessor functions), and a
 * control function that delivers a crafted frame to the registered callbacks from a thread of
 * its own. Variants leave symbols out or fail the device list:
 *   FAKE_NO_REFCON    no MTRegisterContactFrameCallbackWithRefcon
 *   FAKE_NO_CORE      no MTDeviceStop
 *   FAKE_NO_REGISTER  neither register function
 *   FAKE_NIL_LIST     MTDeviceCreateList returns null
 *   FAKE_NO_DEVICES   the list is empty
 */
#include <pthread.h>
#include <stddef.h>
#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

typedef void (*RefconCallback)(void*, const void*, int32_t, double, int32_t, void*);
typedef void (*PlainCallback)(void*, const void*, int32_t, double, int32_t);

struct FakeDevice {
    int index;
    int started;
    RefconCallback refconCallback;
    void* refcon;
    PlainCallback plainCallback;
};

struct FakeArray {
    long count;
    void* values[2];
};

static struct FakeDevice devices[2] = {{0, 0, NULL, NULL, NULL}, {1, 0, NULL, NULL, NULL}};
static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;

EXPORT long CFArrayGetCount(const void* array) { return ((const struct FakeArray*)array)->count; }
EXPORT const void* CFArrayGetValueAtIndex(const void* array, long index) {
    return ((const struct FakeArray*)array)->values[index];
}

EXPORT void* MTDeviceCreateList(void) {
#if defined(FAKE_NIL_LIST)
    return NULL;
#elif defined(FAKE_NO_DEVICES)
    static struct FakeArray empty = {0, {NULL, NULL}};
    return &empty;
#else
    static struct FakeArray deviceList = {2, {&devices[0], &devices[1]}};
    return &deviceList;
#endif
}

EXPORT void MTDeviceStart(void* device, int32_t mode) {
    (void)mode;
    pthread_mutex_lock(&mutex);
    ((struct FakeDevice*)device)->started = 1;
    pthread_mutex_unlock(&mutex);
}

#if !defined(FAKE_NO_CORE)
EXPORT void MTDeviceStop(void* device) {
    pthread_mutex_lock(&mutex);
    ((struct FakeDevice*)device)->started = 0;
    pthread_mutex_unlock(&mutex);
}
#endif

#if !defined(FAKE_NO_REFCON) && !defined(FAKE_NO_REGISTER)
EXPORT void MTRegisterContactFrameCallbackWithRefcon(void* device, RefconCallback callback, void* refcon) {
    pthread_mutex_lock(&mutex);
    ((struct FakeDevice*)device)->refconCallback = callback;
    ((struct FakeDevice*)device)->refcon = refcon;
    pthread_mutex_unlock(&mutex);
}
#endif

#if !defined(FAKE_NO_REGISTER)
EXPORT void MTRegisterContactFrameCallback(void* device, PlainCallback callback) {
    pthread_mutex_lock(&mutex);
    ((struct FakeDevice*)device)->plainCallback = callback;
    pthread_mutex_unlock(&mutex);
}
#endif

/* Unregistering clears both flavours: the callback pointer identifies the registration. */
typedef void (*AnyCallback)(void);
EXPORT void MTUnregisterContactFrameCallback(void* device, AnyCallback callback) {
    struct FakeDevice* fake = (struct FakeDevice*)device;
    pthread_mutex_lock(&mutex);
    if ((AnyCallback)fake->refconCallback == callback) {
        fake->refconCallback = NULL;
        fake->refcon = NULL;
    }
    if ((AnyCallback)fake->plainCallback == callback) {
        fake->plainCallback = NULL;
    }
    pthread_mutex_unlock(&mutex);
}

/* --- control, for the tests ------------------------------------------------------------ */

struct Delivery {
    int device;
    const void* records;
    int32_t count;
    double timestamp;
    int32_t frame;
};

static void* deliverOnThread(void* argument) {
    const struct Delivery* delivery = (const struct Delivery*)argument;
    struct FakeDevice* device = &devices[delivery->device];
    pthread_mutex_lock(&mutex);
    RefconCallback refconCallback = device->refconCallback;
    void* refcon = device->refcon;
    PlainCallback plainCallback = device->plainCallback;
    int started = device->started;
    pthread_mutex_unlock(&mutex);
    if (!started) {
        return NULL;
    }
    if (refconCallback != NULL) {
        refconCallback(device, delivery->records, delivery->count, delivery->timestamp, delivery->frame, refcon);
    }
    if (plainCallback != NULL) {
        plainCallback(device, delivery->records, delivery->count, delivery->timestamp, delivery->frame);
    }
    return NULL;
}

#define MAX_DELIVERIES 64
static struct Delivery deliveries[MAX_DELIVERIES];
static pthread_t threads[MAX_DELIVERIES];
static int deliveryCount = 0;

/* Starts a thread that calls the device's registered callbacks with the frame; returns at once.
 * The records must stay valid until the callback has run. Returns 0 on success. */
EXPORT int fake_mt_send_frame(int device, const void* records, int32_t count, double timestamp, int32_t frame) {
    if (deliveryCount == MAX_DELIVERIES) {
        return -1;
    }
    struct Delivery* delivery = &deliveries[deliveryCount];
    delivery->device = device;
    delivery->records = records;
    delivery->count = count;
    delivery->timestamp = timestamp;
    delivery->frame = frame;
    if (pthread_create(&threads[deliveryCount], NULL, deliverOnThread, delivery) != 0) {
        return -1;
    }
    ++deliveryCount;
    return 0;
}

/* Waits for every delivery thread started so far (call it before unloading the library). */
EXPORT void fake_mt_join_all(void) {
    for (int i = 0; i < deliveryCount; ++i) {
        pthread_join(threads[i], NULL);
    }
    deliveryCount = 0;
}

/* How many devices are started, and how many have a callback registered. */
EXPORT int fake_mt_started_count(void) {
    pthread_mutex_lock(&mutex);
    int count = devices[0].started + devices[1].started;
    pthread_mutex_unlock(&mutex);
    return count;
}

EXPORT int fake_mt_registered_count(void) {
    pthread_mutex_lock(&mutex);
    int count = 0;
    for (int i = 0; i < 2; ++i) {
        count += devices[i].refconCallback != NULL || devices[i].plainCallback != NULL;
    }
    pthread_mutex_unlock(&mutex);
    return count;
}
