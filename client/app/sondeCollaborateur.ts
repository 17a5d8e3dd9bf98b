// Sonde de démarrage : la page est-elle celle d'un collaborateur servie par l'appareil maître ?
import { hotePresent } from '../coeur/hote/detection';

export interface InfoServeurMaitre {
  app_nom: string;
  app_version: string;
  structure_nom: string;
  revision: number;
}

export interface ResultatSonde {
  collaborateur: boolean;
  codeInvitation: string;
  info?: InfoServeurMaitre;
}

export interface IndicesPage {
  invite: string;
  cheminRejoindre: boolean;
  baliseWifi: boolean;
  hotePresent: boolean;
}

export function indicesPage(): IndicesPage {
  const url = new URL(window.location.href);
  return {
    invite: (url.searchParams.get('invite') ?? '').trim(),
    cheminRejoindre: url.pathname.includes('/rejoindre-equipe'),
    baliseWifi: document.querySelector('meta[name="kaloma-wifi-host"]') !== null,
    hotePresent: hotePresent(),
  };
}

type Requete = (url: string, init: RequestInit) => Promise<Response>;

export async function sonderCollaborateur(indices: IndicesPage = indicesPage(), requete: Requete = (u, i) => fetch(u, i)): Promise<ResultatSonde> {
  const { invite, cheminRejoindre, baliseWifi } = indices;
  const indiceUrl = cheminRejoindre || invite !== '';
  const non: ResultatSonde = { collaborateur: false, codeInvitation: invite };
  if (indices.hotePresent && !indiceUrl) return non;
  if (!baliseWifi && !indiceUrl) return non;
  const selonUrl: ResultatSonde = { collaborateur: indiceUrl, codeInvitation: invite };
  try {
    const reponse = await requete('/api/wifi/info', { cache: 'no-store', headers: { Accept: 'application/json' } });
    if (!reponse.ok) return selonUrl;
    if (!(reponse.headers.get('content-type') ?? '').includes('application/json')) return non;
    const corps = (await reponse.json()) as Record<string, unknown> | null;
    if (corps && corps.mode_principal === true) {
      return {
        collaborateur: true,
        codeInvitation: invite,
        info: {
          app_nom: String(corps.app_nom ?? ''),
          app_version: String(corps.app_version ?? ''),
          structure_nom: String(corps.structure_nom ?? ''),
          revision: typeof corps.revision === 'number' ? corps.revision : 0,
        },
      };
    }
    return selonUrl;
  } catch {
    return selonUrl;
  }
}
