// The business commands the cases of src/rede name: the rows' names, on one line or over several.
constexpr LinhaComando linhas[] = {
    {"venda_finalizar", TipoComando::ordinario, Remoto::atendido, Efeito::escrita, {}, nullptr},
    {"os_foto_adicionar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {},
     nullptr},
};
