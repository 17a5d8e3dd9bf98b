// Constantes de l'application, partagées par tout le client (lecture seule).
// La version vient de package.json : l'hôte et les paquets d'installation lisent la même.
import { version } from '../../package.json';

export const APP = Object.freeze({
  nom: 'KALOMA PTME',
  finalite:
    "Suivi médical et communautaire 100 % hors ligne et 100 % gratuit de la Prévention de la Transmission Mère-Enfant (PTME) : dossiers mères, protocole ARV prénatal, accouchement sécurisé et prophylaxie néonatale, dépistage PCR du nourrisson et visites d'observance.",
  identifiantPaquet: 'com.kaloma.ptme',
  version,
});

/** Éditeur de l'application (écran « À propos », attestations de formation). Visuels dans medias/logos/. */
export const EDITEUR = Object.freeze({
  marque: 'KALOMA',
  devise: 'Des outils numériques libres, sobres et hors ligne au service de la santé de la mère et de l’enfant.',
  contact: 'Brazzaville, République du Congo · Programme de santé numérique mère-enfant',
  titreSignataire: 'Le Directeur des programmes numériques',
  nomSignataire: 'Dr Jean-Baptiste MALONGA',
  logo: './medias/logos/editeur-logo.svg',
  signature: './medias/logos/editeur-signature.svg',
  cachet: './medias/logos/editeur-cachet.svg',
  logoPng: './medias/logos/editeur-logo.png',
  signaturePng: './medias/logos/editeur-signature.png',
  cachetPng: './medias/logos/editeur-cachet.png',
});

/** Images de l'application elle-même. */
export const VISUELS_APP = Object.freeze({
  icone: './medias/logos/favicon.svg',
  logo: './medias/logos/logo-ptme-hdr.svg',
});

/** Adresse des liens publics « click-to-chat ». */
export const ADRESSE_WHATSAPP = 'https://wa.me/';
