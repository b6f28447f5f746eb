// The web engine's own code, built without the sanitizer, frees some objects
// through a base type of another size: AddressSanitizer reports that as a
// mismatch inside the library on every page teardown. The end-to-end tests
// here open page windows, so only that check is turned off, and only for this
// program.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
#endif
