export {CaixaErro, CaixaOk} from './CaixaErro';
export {Campo} from './Campo';
export {CampoBusca} from './CampoBusca';
export {CampoDinheiro} from './CampoDinheiro';
export {CampoInteiro} from './CampoInteiro';
export {Confirmacao} from './Confirmacao';
export {Modal} from './Modal';
export {CampoLogo} from './CampoLogo';
export {CampoSenha} from './CampoSenha';
