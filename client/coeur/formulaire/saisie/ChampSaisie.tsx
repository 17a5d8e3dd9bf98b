import { useState } from 'react';
import { formaterMontant, formaterNombreSaisie, lireNombreSaisie, messageEntierAttendu, presentationChamp } from '../../champs';
import { ChampDate } from '../../champs/ChampDate';
import type { DefinitionChamp } from '../../catalogue/types';
import type { ColonneMobile, EntreeAgencement } from '../agencement';

interface Proprietes {
  champ: DefinitionChamp;
  valeur: unknown;
  erreur?: string;
  /** Exigé compte tenu des autres valeurs (une date de résultat attend qu'un résultat soit choisi). */
  obligatoire: boolean;
  /** Date improbable, signalée sans bloquer. */
  avertissement?: string;
  /** Valeur posée par le formulaire (statut de travail, date d'une fiche liée), à vérifier. */
  note?: string;
  devise: string;
  agencement: EntreeAgencement;
  colonneMobile: ColonneMobile;
  changer(cle: string, valeur: unknown): void;
}

const texte = (v: unknown) => (v === undefined || v === null ? '' : String(v));

/** Une valeur stockée hors de la liste (import, autre appareil) reste une option : jamais remplacée en silence. */
const optionsAvecValeur = (options: readonly string[], valeur: string) =>
  valeur === '' || options.includes(valeur) ? options : [...options, valeur];

/** Entrée vide d'un choix : rien n'est choisi à la place de la personne qui saisit. */
const ENTREE_CHOISIR = '— Choisir —';

/** Un champ du formulaire : libellé, point d'aide, contrôle de son type, indication et erreur. */
export function ChampSaisie({ champ, valeur, erreur: erreurFormulaire, obligatoire, avertissement, note, devise, agencement, colonneMobile, changer }: Proprietes) {
  const presentation = presentationChamp(champ, devise);
  const id = `champ-${champ.cle}`;
  const idIndication = `${id}-indication`;
  const idErreur = `${id}-erreur`;
  const idNote = `${id}-note`;
  const [saisieBrute, setSaisieBrute] = useState<string | null>(null);
  // Refus d'une fraction dans un entier, montré dès la frappe.
  const [erreurSaisie, setErreurSaisie] = useState('');
  const erreur = erreurFormulaire || erreurSaisie || undefined;
  const decrit = [idIndication, erreur && idErreur, note && idNote].filter(Boolean).join(' ');
  const commun = {
    id,
    name: champ.cle,
    title: presentation.hint,
    'aria-describedby': decrit,
    'aria-invalid': erreur ? true : undefined,
  } as const;

  let controle: React.ReactNode;
  switch (champ.type) {
    case 'textarea':
      controle = (
        <textarea {...commun} className="kaloma-textarea" placeholder={presentation.placeholder} value={texte(valeur)} onChange={(e) => changer(champ.cle, e.target.value)} />
      );
      break;
    case 'date':
      controle = (
        <ChampDate
          id={id}
          libelle={champ.libelle}
          valeur={texte(valeur)}
          obligatoire={obligatoire}
          erreur={erreur}
          avertissement={avertissement}
          onChange={(v: string) => changer(champ.cle, v)}
        />
      );
      break;
    case 'select':
    case 'statut':
      controle = (
        <select {...commun} className="kaloma-select" value={texte(valeur)} onChange={(e) => changer(champ.cle, e.target.value)}>
          {/* Gardée tant que rien n'est choisi, ou quand le champ peut rester vide. */}
          {(texte(valeur) === '' || !obligatoire) && <option value="">{ENTREE_CHOISIR}</option>}
          {optionsAvecValeur(champ.options ?? [], texte(valeur)).map((o) => (
            <option key={o} value={o}>
              {o}
            </option>
          ))}
        </select>
      );
      break;
    case 'entier':
    case 'montant':
    case 'decimal': {
      const decimal = champ.type === 'decimal';
      const type = champ.type;
      const affiche = saisieBrute ?? (erreurSaisie ? texte(valeur) : formaterNombreSaisie(valeur, champ.type, false));
      controle = (
        <input
          {...commun}
          className="kaloma-input"
          type="text"
          inputMode={decimal ? 'decimal' : 'numeric'}
          autoComplete="off"
          placeholder={presentation.placeholder}
          value={affiche}
          onFocus={() => setSaisieBrute(formaterNombreSaisie(valeur, champ.type, true))}
          onBlur={() => setSaisieBrute(null)}
          onChange={(e) => {
            const texteSaisi = e.target.value;
            setSaisieBrute(texteSaisi);
            const lu = lireNombreSaisie(texteSaisi, type);
            // Texte refusé gardé tel quel : l'enregistrement le refusera avec le même message.
            setErreurSaisie(lu.ok ? '' : messageEntierAttendu(champ.libelle));
            changer(champ.cle, lu.ok ? lu.valeur : texteSaisi);
          }}
        />
      );
      break;
    }
    case 'calcule':
      controle = (
        <input {...commun} className="kaloma-input kaloma-calcule" type="text" readOnly tabIndex={-1} value={typeof valeur === 'number' ? formaterMontant(valeur, devise) : texte(valeur)} />
      );
      break;
    default:
      controle = (
        <input {...commun} className="kaloma-input" type="text" placeholder={presentation.placeholder} value={texte(valeur)} onChange={(e) => changer(champ.cle, e.target.value)} />
      );
  }

  return (
    <div
      className={`kaloma-champ${champ.court ? ' court' : ''}`}
      style={{ '--kaloma-ratio': `${agencement.pourcentage}%` } as React.CSSProperties}
      data-ratio-pct={agencement.pourcentage}
      data-profil-largeur={agencement.profil}
      data-ligne-form={agencement.ligneIndex}
      data-mob-col={colonneMobile}
    >
      <label className="kaloma-label" htmlFor={id} title={presentation.tooltip}>
        <span className="kaloma-label-texte">
          {presentation.label}
          {obligatoire ? ' *' : ''}
        </span>
        <span className="kaloma-aide-champ" title={presentation.hint} aria-hidden="true">
          ?
        </span>
      </label>
      {controle}
      <small id={idIndication} className="kaloma-indication">
        {presentation.hint}
      </small>
      {note && (
        <p id={idNote} className="kaloma-note-champ">
          {note}
        </p>
      )}
      {/* Le champ date affiche lui-même son erreur (la sienne, sinon celle du formulaire). */}
      {erreur && champ.type !== 'date' && (
        <p id={idErreur} className="kaloma-erreur kaloma-erreur-champ">
          {erreur}
        </p>
      )}
    </div>
  );
}
