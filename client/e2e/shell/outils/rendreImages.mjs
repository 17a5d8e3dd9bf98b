// Rend en PNG (Chromium) les icônes d'application et les visuels de l'éditeur à partir des SVG de public/.
// Usage : cd client && node e2e/shell/outils/rendreImages.mjs   (puis favicon.ico via ImageMagick)
import { chromium } from 'playwright-core';
import { readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { resolve } from 'node:path';

const PUBLIC = resolve(import.meta.dirname, '../../../public');
const rendus = [
  ['medias/logos/favicon.svg', 'favicon-16x16.png', 16, 16],
  ['medias/logos/favicon.svg', 'favicon-32x32.png', 32, 32],
  ['medias/logos/favicon.svg', 'favicon-48x48.png', 48, 48],
  ['medias/logos/favicon.svg', 'icon-192.png', 192, 192],
  ['medias/logos/favicon.svg', 'icon-256.png', 256, 256],
  ['medias/logos/favicon.svg', 'icon-512.png', 512, 512],
  ['medias/logos/favicon.svg', 'medias/logos/logo-ptme-512.png', 512, 512],
  ['medias/logos/editeur-logo.svg', 'medias/logos/editeur-logo.png', 570, 192],
  ['medias/logos/editeur-signature.svg', 'medias/logos/editeur-signature.png', 480, 192],
  ['medias/logos/editeur-cachet.svg', 'medias/logos/editeur-cachet.png', 288, 288],
];

const navigateur = await chromium.launch({ executablePath: '/usr/lib/chromium/chromium', args: ['--no-sandbox'] });
for (const [source, cible, largeur, hauteur] of rendus) {
  const page = await navigateur.newPage({ viewport: { width: largeur, height: hauteur } });
  const donnees = readFileSync(resolve(PUBLIC, source)).toString('base64');
  await page.setContent(`<style>html,body{margin:0;background:transparent}</style><img style="display:block;width:${largeur}px;height:${hauteur}px" src="data:image/svg+xml;base64,${donnees}">`);
  await page.waitForFunction(() => document.images[0]?.complete);
  await page.screenshot({ path: resolve(PUBLIC, cible), omitBackground: true });
  await page.close();
}
await navigateur.close();
execFileSync('/usr/bin/convert', ['favicon-16x16.png', 'favicon-32x32.png', 'favicon-48x48.png', 'favicon.ico'], { cwd: PUBLIC });
execFileSync('rm', ['favicon-48x48.png'], { cwd: PUBLIC });
