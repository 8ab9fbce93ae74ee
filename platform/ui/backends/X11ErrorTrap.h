#pragma once
// While one lives, X errors on one display connection are caught instead of reaching Xlib's
// default handler, which would end the process (the host's, in a plug-in): requests about
// another client's windows fail when that client has gone away meanwhile. Errors of other
// connections go to the handler that was there before.
class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(void* display);  // Display*
  ~X11ErrorTrap();
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

  // Whether a request sent while the trap lives has failed (waits for the server's answers).
  bool Failed();

 private:
  void* m_display;
  void* m_previous;  // the XErrorHandler before
  unsigned long m_errorsBefore;
};

// From now on errors of this connection (our windows' requests about windows of other clients,
// which may vanish at any time) end nothing; other connections' errors go on to the handler that
// was there before. Set once, for the window system's own connection.
void KeepX11ErrorsOnConnection(void* display);
