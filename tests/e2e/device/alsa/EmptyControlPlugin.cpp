// ALSA control plugin "pelmora_empty": a control device with no controls. RtAudio lists ALSA's "default"
// device only when a default control opens, and on a machine without a sound card none does.
#include <alsa/asoundlib.h>
#include <alsa/control_external.h>

#include <cerrno>
#include <cstring>

namespace {

int countElements(snd_ctl_ext_t*) {
    return 0;
}
// With a count of zero there is no valid index to list, so whatever offset is asked for is
// refused.
int listElement(snd_ctl_ext_t*, unsigned, snd_ctl_elem_id_t*) {
    return -EINVAL;
}
snd_ctl_ext_key_t findElement(snd_ctl_ext_t*, const snd_ctl_elem_id_t*) {
    return SND_CTL_EXT_KEY_NOT_FOUND;
}
int elementAttribute(snd_ctl_ext_t*, snd_ctl_ext_key_t, int*, unsigned*, unsigned*) {
    return -EINVAL;
}
// Frees the block allocated at open. ALSA calls this when the handle closes, so nothing else may
// delete it once creation has succeeded.
void closeControl(snd_ctl_ext_t* ext) {
    delete ext;
}

// Value-initialised first, so the callbacks not assigned here stay null. It has static storage
// because each open control keeps a pointer to it.
const snd_ctl_ext_callback_t kCallbacks = [] {
    snd_ctl_ext_callback_t callbacks{};
    callbacks.close = closeControl;
    callbacks.elem_count = countElements;
    callbacks.elem_list = listElement;
    callbacks.find_elem = findElement;
    callbacks.get_attribute = elementAttribute;
    return callbacks;
}();

// strncpy leaves no terminator when the name fills the space, hence the explicit one: a size of 16
// keeps at most 15 characters. The size must be at least 1.
void copyName(char* to, std::size_t size, const char* name) {
    std::strncpy(to, name, size - 1);
    to[size - 1] = '\0';
}

} // namespace

extern "C" {

SND_CTL_PLUGIN_DEFINE_FUNC(pelmora_empty) {
    (void)root;
    (void)conf;
    auto* ext = new snd_ctl_ext_t{};
    ext->version = SND_CTL_EXT_VERSION;
    ext->card_idx = 0;
    copyName(ext->id, sizeof ext->id, "PelmoraTest");
    copyName(ext->driver, sizeof ext->driver, "pelmora");
    copyName(ext->name, sizeof ext->name, "Pelmora test card");
    copyName(ext->longname, sizeof ext->longname, "Pelmora test card");
    copyName(ext->mixername, sizeof ext->mixername, "Pelmora test mixer");
    ext->callback = &kCallbacks;
    // On success the handle owns ext and closeControl frees it; on failure it is still ours to
    // delete.
    const int result = snd_ctl_ext_create(ext, name, mode);
    if (result < 0) {
        delete ext;
        return result;
    }
    *handlep = ext->handle;
    return 0;
}

SND_CTL_PLUGIN_SYMBOL(pelmora_empty);

} // extern "C"
