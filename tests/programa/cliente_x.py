"""An X client of the tests' own, on libxcb through ctypes (no X library for Python is needed): the
startup-notification messages sent to the root window, and a window's properties read whole (xprop
cuts long ones, such as the icon at every size)."""
import ctypes


class ClienteX:
    """An X client of the test's own (libxcb through ctypes): it reads the startup-notification
    messages on the root window (pieces of 20 bytes, the first of type _NET_STARTUP_INFO_BEGIN,
    joined per sending window up to their zero byte) and a window's properties whole."""

    class Iterador(ctypes.Structure):
        _fields_ = [("data", ctypes.c_void_p), ("rem", ctypes.c_int), ("index", ctypes.c_int)]

    def __init__(self):
        self.xcb = xcb = ctypes.CDLL("libxcb.so.1")
        self.libc = ctypes.CDLL(None)
        xcb.xcb_connect.restype = ctypes.c_void_p
        xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
        xcb.xcb_get_setup.restype = ctypes.c_void_p
        xcb.xcb_get_setup.argtypes = [ctypes.c_void_p]
        xcb.xcb_setup_roots_iterator.restype = self.Iterador
        xcb.xcb_setup_roots_iterator.argtypes = [ctypes.c_void_p]
        xcb.xcb_intern_atom.restype = ctypes.c_uint
        xcb.xcb_intern_atom.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint16,
                                        ctypes.c_char_p]
        xcb.xcb_intern_atom_reply.restype = ctypes.c_void_p
        xcb.xcb_intern_atom_reply.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p]
        xcb.xcb_change_window_attributes.argtypes = [ctypes.c_void_p, ctypes.c_uint32,
                                                     ctypes.c_uint32,
                                                     ctypes.POINTER(ctypes.c_uint32)]
        xcb.xcb_flush.argtypes = [ctypes.c_void_p]
        xcb.xcb_poll_for_event.restype = ctypes.c_void_p
        xcb.xcb_poll_for_event.argtypes = [ctypes.c_void_p]
        xcb.xcb_get_property.restype = ctypes.c_uint
        xcb.xcb_get_property.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32,
                                         ctypes.c_uint32, ctypes.c_uint32, ctypes.c_uint32,
                                         ctypes.c_uint32]
        xcb.xcb_get_property_reply.restype = ctypes.c_void_p
        xcb.xcb_get_property_reply.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p]
        xcb.xcb_get_property_value.restype = ctypes.c_void_p
        xcb.xcb_get_property_value.argtypes = [ctypes.c_void_p]
        xcb.xcb_get_property_value_length.argtypes = [ctypes.c_void_p]
        self.libc.free.argtypes = [ctypes.c_void_p]
        self.conexao = xcb.xcb_connect(None, None)
        raiz = ctypes.c_uint32.from_address(
            xcb.xcb_setup_roots_iterator(xcb.xcb_get_setup(self.conexao)).data).value
        self.inicio, self.seguinte = (self.atomo(n) for n in (b"_NET_STARTUP_INFO_BEGIN",
                                                               b"_NET_STARTUP_INFO"))
        mascara = (ctypes.c_uint32 * 1)(1 << 22)  # PropertyChangeMask
        xcb.xcb_change_window_attributes(self.conexao, raiz, 1 << 11, mascara)  # CWEventMask
        xcb.xcb_flush(self.conexao)
        self.partes = {}
        self.mensagens = []

    def atomo(self, nome):
        resposta = self.xcb.xcb_intern_atom_reply(
            self.conexao, self.xcb.xcb_intern_atom(self.conexao, 0, len(nome), nome), None)
        valor = ctypes.c_uint32.from_address(resposta + 8).value
        self.libc.free(resposta)
        return valor

    def cardinais(self, id_janela, nome):
        resposta = self.xcb.xcb_get_property_reply(self.conexao, self.xcb.xcb_get_property(
            self.conexao, 0, int(id_janela, 16), self.atomo(nome), 6, 0, 1 << 24), None)  # CARDINAL
        if not resposta:
            return []
        n = self.xcb.xcb_get_property_value_length(resposta) // 4
        valores = list((ctypes.c_uint32 * n).from_address(self.xcb.xcb_get_property_value(resposta)))
        self.libc.free(resposta)
        return valores

    def ler(self):
        while evento := self.xcb.xcb_poll_for_event(self.conexao):
            dados = ctypes.string_at(evento, 32)
            self.libc.free(evento)
            if dados[0] & 0x7F != 33 or dados[1] != 8:  # ClientMessage, format 8
                continue
            janela, tipo = (int.from_bytes(dados[i:i + 4], "little") for i in (4, 8))
            if tipo == self.inicio:
                self.partes[janela] = b""
            elif tipo != self.seguinte or janela not in self.partes:
                continue
            self.partes[janela] += dados[12:32]
            if b"\0" in self.partes[janela]:
                self.mensagens.append(self.partes.pop(janela).split(b"\0")[0].decode())
        return self.mensagens


def tamanhos_icone(cliente, id_janela):
    numeros = cliente.cardinais(id_janela, b"_NET_WM_ICON")
    tamanhos, i = [], 0
    while i + 2 <= len(numeros):
        largura, altura = numeros[i], numeros[i + 1]
        tamanhos.append(largura)
        i += 2 + largura * altura
    return sorted(tamanhos)
