// Presses Linux input key codes in order and releases them in reverse through KWin's
// org_kde_kwin_fake_input protocol, so the keys reach the compositor (and the global shortcuts
// it serves) the way a keyboard's would. KWin lets an untrusted client use the protocol only when
// it runs with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1.
//
//   fakekey 29 56 42 17      Ctrl+Alt+Shift+W
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

static struct org_kde_kwin_fake_input *fake_input;

static void on_global(void *data, struct wl_registry *registry, uint32_t name, const char *interface,
                      uint32_t version) {
  (void)data;
  if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0) {
    // Key events arrived in version 4 of the interface.
    fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, version < 4 ? version : 4);
  }
}

static void on_global_remove(void *data, struct wl_registry *registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

static void key(struct wl_display *display, const char *code, uint32_t state) {
  org_kde_kwin_fake_input_keyboard_key(fake_input, (uint32_t)strtoul(code, NULL, 10), state);
  wl_display_roundtrip(display);
  usleep(30000);
}

int main(int argc, char **argv) {
  struct wl_display *display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "fakekey: no Wayland display\n");
    return 2;
  }
  struct wl_registry *registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, NULL);
  wl_display_roundtrip(display);
  if (!fake_input) {
    fprintf(stderr, "fakekey: the compositor offers no fake input\n");
    return 3;
  }
  if (org_kde_kwin_fake_input_get_version(fake_input) < 4) {
    fprintf(stderr, "fakekey: the compositor's fake input has no key events\n");
    return 3;
  }
  org_kde_kwin_fake_input_authenticate(fake_input, "zwc-tests", "key input for the tests");
  wl_display_roundtrip(display);
  for (int i = 1; i < argc; i++) key(display, argv[i], WL_KEYBOARD_KEY_STATE_PRESSED);
  for (int i = argc - 1; i >= 1; i--) key(display, argv[i], WL_KEYBOARD_KEY_STATE_RELEASED);
  wl_display_disconnect(display);
  return 0;
}
