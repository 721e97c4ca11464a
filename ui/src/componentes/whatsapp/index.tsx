// WhatsApp messages: templates filled with an order's data, opened as a click-to-chat link.
export {DialogoWhatsapp, abrirWhatsapp} from './DialogoWhatsapp';
export {
  type IdModeloWhatsapp,
  linkWhatsapp,
  modeloPadrao,
  modelosOferecidos,
  modelosWhatsapp,
  telefoneWhatsapp,
} from './mensagens';
