// The shell names no command of an area, whole or begun.
bool foto(std::string_view cmd) {
  return cmd.starts_with("os_foto");
}
