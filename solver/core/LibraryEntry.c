/* The shared library's entry point: the process-wide tables are built when
   the library is loaded and freed when it is unloaded. The work itself is
   in the engine archive linked into the library. */

void TarqLibraryAttach(void);
void TarqLibraryDetach(void);

__attribute__((constructor)) static void TarqLibraryLoaded(void)
{
  TarqLibraryAttach();
}

__attribute__((destructor)) static void TarqLibraryUnloaded(void)
{
  TarqLibraryDetach();
}
