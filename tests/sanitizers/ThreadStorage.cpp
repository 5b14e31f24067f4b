// A library with a thread-local variable, loaded at run time: glibc gives each thread's copy a block of the heap. One
// this small lands 16 bytes past a page now and then.
extern "C" void TouchThreadStorage() {
  static thread_local char block[48];
  block[0] = 1;
}
