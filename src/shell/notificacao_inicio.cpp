/*
 * Keeps the launch's startup ID from the environment and later sends the protocol's "remove"
 * message for it over a new X connection. notificacao_inicio_guardar must run while the ID is
 * still in the environment. notificacao_inicio_concluir quotes the kept ID into the message and
 * clears it, so a second call sends nothing. It then splits the message into 20-byte client
 * messages sent to the root window of the first screen.
 */
#include "shell/notificacao_inicio.hpp"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace zantu {

namespace {

// Shared by guardar and concluir; empty means there is no ID to report.
std::string& id_guardado() {
  static std::string id;
  return id;
}

// A value of the protocol's key=value list: quoted, with its quotes and backslashes escaped.
std::string mensagem_remover(std::string_view id) {
  // For the ID a"b the message is remove: ID="a\"b".
  std::string mensagem = "remove: ID=\"";
  for (char c : id) {
    if (c == '"' || c == '\\') mensagem += '\\';
    mensagem += c;
  }
  return mensagem + "\"";
}

xcb_atom_t atomo(xcb_connection_t* conexao, const char* nome) {
  xcb_intern_atom_reply_t* resposta =
      xcb_intern_atom_reply(conexao, xcb_intern_atom(conexao, 0, std::strlen(nome), nome), nullptr);
  // A failed reply gives XCB_ATOM_NONE, which enviar treats as nothing to send.
  const xcb_atom_t valor = resposta ? resposta->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(resposta);
  return valor;
}

// The message in pieces of 20 bytes, with its terminating zero: the first of type
// _NET_STARTUP_INFO_BEGIN, the others _NET_STARTUP_INFO, all from one window of the sender's.
void enviar(xcb_connection_t* conexao, const std::string& mensagem) {
  xcb_screen_t* tela = xcb_setup_roots_iterator(xcb_get_setup(conexao)).data;
  if (!tela) return;
  const xcb_atom_t inicio = atomo(conexao, "_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t seguinte = atomo(conexao, "_NET_STARTUP_INFO");
  if (inicio == XCB_ATOM_NONE || seguinte == XCB_ATOM_NONE) return;
  const xcb_window_t remetente = xcb_generate_id(conexao);
  xcb_create_window(conexao, XCB_COPY_FROM_PARENT, remetente, tela->root, -1, -1, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  // With the zero appended, a 30-byte message is 31 bytes: one BEGIN piece of 20 and one piece of
  // 11, the rest of its data left zeroed by the event's initialiser.
  const std::string texto = mensagem + '\0';
  for (std::size_t desde = 0; desde < texto.size(); desde += 20) {
    xcb_client_message_event_t evento{};
    evento.response_type = XCB_CLIENT_MESSAGE;
    evento.format = 8;
    evento.window = remetente;
    evento.type = desde == 0 ? inicio : seguinte;
    const std::size_t n = std::min<std::size_t>(20, texto.size() - desde);
    std::memcpy(evento.data.data8, texto.data() + desde, n);
    xcb_send_event(conexao, 0, tela->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                   reinterpret_cast<const char*>(&evento));
  }
  xcb_destroy_window(conexao, remetente);
  // Every request reaches the server before the connection closes.
  std::free(xcb_get_input_focus_reply(conexao, xcb_get_input_focus(conexao), nullptr));
}

}  // namespace

void notificacao_inicio_guardar() {
  if (const char* id = std::getenv("DESKTOP_STARTUP_ID"); id && *id) id_guardado() = id;
}

void notificacao_inicio_concluir() {
  std::string& id = id_guardado();
  if (id.empty()) return;
  const std::string mensagem = mensagem_remover(id);
  // Cleared before connecting, so even when the display cannot be reached, later calls do nothing.
  id.clear();
  xcb_connection_t* conexao = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(conexao) == 0) enviar(conexao, mensagem);
  xcb_disconnect(conexao);
}

}  // namespace zantu
