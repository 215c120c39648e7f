<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>About</name>
    <message>
        <source>A tone generator for radio amateurs.</source>
        <translation>Un générateur de tonalités pour radioamateurs.</translation>
    </message>
    <message>
        <source>Copyright 2026 Pelmora developers. Licence: proprietary; all rights reserved.</source>
        <translation>Copyright 2026 les développeurs de Pelmora. Licence : propriétaire ; tous droits réservés.</translation>
    </message>
    <message>
        <source>Libraries:</source>
        <translation>Bibliothèques :</translation>
    </message>
</context>
<context>
    <name>CwPanel</name>
    <message>
        <source>CW identification</source>
        <translation>Identification CW</translation>
    </message>
    <message>
        <source>Close CW identification</source>
        <translation>Fermer l&apos;identification CW</translation>
    </message>
    <message>
        <source>&amp;Text</source>
        <translation>&amp;Texte</translation>
    </message>
    <message>
        <source>CW identification text</source>
        <translation>Texte de l&apos;identification CW</translation>
    </message>
    <message>
        <source>S&amp;peed</source>
        <translation>&amp;Vitesse</translation>
    </message>
    <message>
        <source> WPM</source>
        <translation> mots/min</translation>
    </message>
    <message>
        <source>CW speed</source>
        <translation>Vitesse CW</translation>
    </message>
    <message>
        <source>P&amp;itch</source>
        <translation>&amp;Hauteur</translation>
    </message>
    <message>
        <source> Hz</source>
        <translation> Hz</translation>
    </message>
    <message>
        <source>CW pitch</source>
        <translation>Hauteur CW</translation>
    </message>
    <message>
        <source>&amp;Auto</source>
        <translation>&amp;Auto</translation>
    </message>
    <message>
        <source> min</source>
        <translation> min</translation>
    </message>
    <message>
        <source>Automatic identification every</source>
        <translation>Identification automatique toutes les</translation>
    </message>
    <message>
        <source>Off</source>
        <comment>automatic identification</comment>
        <translation>Désactivée</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>Every %1 min: sent at the end of a transmission, before the key is released.</source>
        <translation>Toutes les %1 min : envoyée à la fin d&apos;une émission, avant que l&apos;émetteur soit relâché.</translation>
    </message>
    <message>
        <source>Automatic identification off.</source>
        <translation>Identification automatique désactivée.</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêt</translation>
    </message>
    <message>
        <source>Stop identification</source>
        <translation>Arrêter l&apos;identification</translation>
    </message>
    <message>
        <source>Send identification</source>
        <translation>Envoyer l&apos;identification</translation>
    </message>
</context>
<context>
    <name>DcsPanel</name>
    <message>
        <source>DCS</source>
        <translation>DCS</translation>
    </message>
    <message>
        <source>Close DCS</source>
        <translation>Fermer DCS</translation>
    </message>
    <message>
        <source>C&amp;ode</source>
        <translation>C&amp;ode</translation>
    </message>
    <message>
        <source>DCS code</source>
        <translation>Code DCS</translation>
    </message>
    <message>
        <source>&amp;Polarity</source>
        <translation>&amp;Polarité</translation>
    </message>
    <message>
        <source>Normal (N)</source>
        <translation>Normale (N)</translation>
    </message>
    <message>
        <source>Inverted (I)</source>
        <translation>Inversée (I)</translation>
    </message>
    <message>
        <source>DCS polarity</source>
        <translation>Polarité DCS</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Marche</translation>
    </message>
    <message>
        <source>%1: codeword 0x%2, sent again and again at 134.4 bit/s</source>
        <translation>%1 : mot de code 0x%2, répété sans fin à 134,4 bit/s</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêt</translation>
    </message>
    <message>
        <source>Stop DCS</source>
        <translation>Arrêter le DCS</translation>
    </message>
    <message>
        <source>Start DCS</source>
        <translation>Lancer le DCS</translation>
    </message>
</context>
<context>
    <name>DialogMessages</name>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmation</translation>
    </message>
</context>
<context>
    <name>LiveViewWindow</name>
    <message>
        <source>0–500 Hz</source>
        <translation>0–500 Hz</translation>
    </message>
    <message>
        <source>0–4 kHz</source>
        <translation>0–4 kHz</translation>
    </message>
    <message>
        <source>0–22 kHz</source>
        <translation>0–22 kHz</translation>
    </message>
    <message>
        <source>Live view</source>
        <translation>Vue en direct</translation>
    </message>
    <message>
        <source>The waveform and the spectrum of the signal sent to the transmitter</source>
        <translation>La forme d&apos;onde et le spectre du signal envoyé à l&apos;émetteur</translation>
    </message>
    <message>
        <source>Spectrum &amp;span:</source>
        <translation>Étendue du &amp;spectre :</translation>
    </message>
    <message>
        <source>Spectrum span</source>
        <translation>Étendue du spectre</translation>
    </message>
    <message>
        <source>Waveform and spectrum</source>
        <translation>Forme d&apos;onde et spectre</translation>
    </message>
    <message>
        <source>Peaks</source>
        <translation>Pics</translation>
    </message>
    <message>
        <source>Nothing playing</source>
        <translation>Rien ne joue</translation>
    </message>
    <message>
        <source>No peaks above %1 dBFS</source>
        <translation>Aucun pic au-dessus de %1 dBFS</translation>
    </message>
    <message>
        <source>Peaks: %1</source>
        <translation>Pics : %1</translation>
    </message>
    <message>
        <source>Waveform</source>
        <translation>Forme d&apos;onde</translation>
    </message>
    <message>
        <source>Spectrum (dBFS)</source>
        <translation>Spectre (dBFS)</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Pelmora V%1[DX]</source>
        <translation>Pelmora V%1[DX]</translation>
    </message>
    <message>
        <source>The help page cannot be opened: %1 does not exist.</source>
        <translation>La page d&apos;aide ne peut pas être ouverte : %1 n&apos;existe pas.</translation>
    </message>
    <message>
        <source>The help page cannot be opened: the desktop has no program to show %1.
Open the file with a web browser.</source>
        <translation>La page d&apos;aide ne peut pas être ouverte : le bureau n&apos;a aucun programme pour afficher %1.
Ouvrez le fichier avec un navigateur web.</translation>
    </message>
    <message>
        <source>About Pelmora</source>
        <translation>À propos de Pelmora</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>Transmitter…</source>
        <translation>Émetteur…</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>DTMF Sequence</source>
        <translation>Séquence DTMF</translation>
    </message>
    <message>
        <source>Replay the last sequence</source>
        <translation>Rejouer la dernière séquence</translation>
    </message>
    <message>
        <source>Clear last sequence</source>
        <translation>Effacer la dernière séquence</translation>
    </message>
    <message>
        <source>Play a preset DTMFsequence</source>
        <translation>Jouer une séquence DTMF mémorisée</translation>
    </message>
    <message>
        <source>Sound card</source>
        <translation>Carte son</translation>
    </message>
    <message>
        <source>Default output</source>
        <translation>Sortie par défaut</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Affichage</translation>
    </message>
    <message>
        <source>Live view</source>
        <translation>Vue en direct</translation>
    </message>
    <message>
        <source>Help in english</source>
        <translation>Help in english</translation>
    </message>
    <message>
        <source>TX</source>
        <translation>TX</translation>
    </message>
    <message>
        <source>Free tone frequency (Hz)</source>
        <translation>Fréquence de la tonalité libre (Hz)</translation>
    </message>
    <message>
        <source> Hz</source>
        <translation> Hz</translation>
    </message>
    <message>
        <source>TONE</source>
        <translation>TON</translation>
    </message>
    <message>
        <source>DTMF</source>
        <translation>DTMF</translation>
    </message>
    <message>
        <source>DTMF recorder</source>
        <translation>Enregistreur DTMF</translation>
    </message>
    <message>
        <source>Repeater Tone</source>
        <translation>Ton relais</translation>
    </message>
    <message>
        <source>1750 Hz</source>
        <translation>1750 Hz</translation>
    </message>
    <message>
        <source>Tone length (ms)</source>
        <translation>Durée (ms)</translation>
    </message>
    <message>
        <source>Continuous tone if 0</source>
        <translation>Continu si 0</translation>
    </message>
    <message>
        <source>Spacing (ms)</source>
        <translation>Pause (ms)</translation>
    </message>
    <message>
        <source>CTCSS</source>
        <translation>CTCSS</translation>
    </message>
    <message>
        <source>Preset DTMF sequences</source>
        <translation>Séquences DTMF mémorisées</translation>
    </message>
    <message>
        <source>Left level</source>
        <translation>Niveau gauche</translation>
    </message>
    <message>
        <source>Right level</source>
        <translation>Niveau droit</translation>
    </message>
    <message>
        <source> dB </source>
        <translation> dB </translation>
    </message>
    <message>
        <source>L</source>
        <comment>left channel</comment>
        <translation>G</translation>
    </message>
    <message>
        <source>Left channel</source>
        <translation>Canal gauche</translation>
    </message>
    <message>
        <source>R</source>
        <comment>right channel</comment>
        <translation>D</translation>
    </message>
    <message>
        <source>Right channel</source>
        <translation>Canal droit</translation>
    </message>
    <message>
        <source>DTMF key %1</source>
        <translation>Touche DTMF %1</translation>
    </message>
    <message>
        <source>Close presets</source>
        <translation>Fermer les séquences mémorisées</translation>
    </message>
    <message>
        <source>Preset %1</source>
        <translation>Séquence mémorisée %1</translation>
    </message>
    <message>
        <source>Preset %1 keys</source>
        <translation>Touches de la séquence mémorisée %1</translation>
    </message>
    <message>
        <source>Select a sequence and click button  [Sequence ]</source>
        <translation>Choisissez une séquence, puis [Séquence]</translation>
    </message>
    <message>
        <source>Corrective Factor</source>
        <translation>Correction</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Marche</translation>
    </message>
    <message>
        <source>Silent</source>
        <translation>Silence</translation>
    </message>
    <message>
        <source>Playing indicator</source>
        <translation>Témoin de lecture</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Joue</translation>
    </message>
    <message>
        <source>Sequence</source>
        <translation>Séquence</translation>
    </message>
    <message>
        <source>Play sequence</source>
        <translation>Jouer la séquence</translation>
    </message>
    <message>
        <source>Right-Click to open sequence choice.</source>
        <translation>Clic droit pour choisir une séquence.</translation>
    </message>
    <message>
        <source>Stop sequence</source>
        <translation>Arrêter la séquence</translation>
    </message>
    <message>
        <source>Settings lines</source>
        <translation>Lignes des réglages</translation>
    </message>
    <message>
        <source>Can&apos;t read %1</source>
        <translation>Impossible de lire %1</translation>
    </message>
    <message>
        <source>Can&apos;t create %1</source>
        <translation>Impossible de créer %1</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Système</translation>
    </message>
    <message>
        <source>The language changes when Pelmora is started again.</source>
        <translation>La langue change au prochain démarrage de Pelmora.</translation>
    </message>
    <message>
        <source>CTCSS %1 Hz</source>
        <translation>CTCSS %1 Hz</translation>
    </message>
    <message>
        <source>Transmitter keying: %1</source>
        <translation>Passage en émission : %1</translation>
    </message>
    <message>
        <source>Transmitter keyed</source>
        <translation>Émetteur en émission</translation>
    </message>
    <message>
        <source>Transmitter not keyed</source>
        <translation>Émetteur au repos</translation>
    </message>
    <message>
        <source>Off</source>
        <comment>channel switched off</comment>
        <translation>Off</translation>
    </message>
    <message>
        <source>Left level %1 dB</source>
        <translation>Niveau gauche %1 dB</translation>
    </message>
    <message>
        <source>Right level %1 dB</source>
        <translation>Niveau droit %1 dB</translation>
    </message>
    <message>
        <source>&amp;STOP</source>
        <translation>&amp;ARRÊT</translation>
    </message>
    <message>
        <source>Signalling</source>
        <translation>Signalisation</translation>
    </message>
    <message>
        <source>Selective call</source>
        <translation>Appel sélectif</translation>
    </message>
    <message>
        <source>DCS</source>
        <translation>DCS</translation>
    </message>
    <message>
        <source>Soft edges</source>
        <translation>Fronts adoucis</translation>
    </message>
    <message>
        <source>Off</source>
        <comment>soft edges</comment>
        <translation>Non</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>%1 (not found)</source>
        <translation>%1 (introuvable)</translation>
    </message>
    <message>
        <source>The sound card &quot;%1&quot; was not found. The default output plays instead.</source>
        <translation>La carte son « %1 » est introuvable. La sortie par défaut joue à sa place.</translation>
    </message>
    <message>
        <source>Sub-tone</source>
        <translation>Sous-ton</translation>
    </message>
    <message>
        <source>CW identification</source>
        <translation>Identification CW</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>Tone length must not be zero when playing a DTMF sequence!</source>
        <translation>La durée ne doit pas être nulle pour jouer une séquence DTMF !</translation>
    </message>
    <message>
        <source>Nothing to play!</source>
        <translation>Rien à jouer !</translation>
    </message>
    <message>
        <source>A tone is running. Do you want to stop this tone ?</source>
        <translation>Une tonalité joue. Voulez-vous l&apos;arrêter ?</translation>
    </message>
    <message>
        <source>Memory error for sine tables</source>
        <translation>Erreur de mémoire pour les tables de sinus</translation>
    </message>
    <message>
        <source>No keying method is set.</source>
        <translation>Aucune méthode de passage en émission n&apos;est réglée.</translation>
    </message>
    <message>
        <source>The port was asked to key, but reads back not keyed.</source>
        <translation>Le port a reçu l&apos;ordre de passer en émission, mais se relit au repos.</translation>
    </message>
    <message>
        <source>no device driver present</source>
        <translation>aucun pilote de périphérique présent</translation>
    </message>
    <message>
        <source>no sound output</source>
        <translation>aucune sortie son</translation>
    </message>
    <message>
        <source>device ID out of range</source>
        <translation>identifiant de périphérique hors limites</translation>
    </message>
    <message>
        <source>device already allocated</source>
        <translation>périphérique déjà occupé</translation>
    </message>
    <message>
        <source>the sound server does not answer</source>
        <translation>le serveur son ne répond pas</translation>
    </message>
    <message>
        <source>unspecified error</source>
        <translation>erreur non précisée</translation>
    </message>
    <message>
        <source>%1. The tone was stopped.</source>
        <translation>%1. La tonalité a été arrêtée.</translation>
    </message>
    <message>
        <source>Transmitter keying failed (%1): %2</source>
        <translation>Le passage en émission a échoué (%1) : %2</translation>
    </message>
    <message>
        <source>Transmission time-out: the transmitter was keyed for longer than %1 s. The tone was stopped and the key released.</source>
        <translation>Temps d&apos;émission dépassé : l&apos;émetteur est resté en émission plus de %1 s. La tonalité a été arrêtée et l&apos;émission relâchée.</translation>
    </message>
    <message>
        <source>The transmitter was keyed for %1 ms and released.</source>
        <translation>L&apos;émetteur est passé en émission pendant %1 ms, puis a été relâché.</translation>
    </message>
    <message>
        <source>The key went on and off, but the state could not be read back: %1</source>
        <translation>L&apos;émission a été commandée puis relâchée, mais son état n&apos;a pas pu être relu : %1</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Error on opening sound card</source>
        <translation>Erreur à l&apos;ouverture de la carte son</translation>
    </message>
    <message>
        <source>Error on playing sound card</source>
        <translation>Erreur de lecture sur la carte son</translation>
    </message>
</context>
<context>
    <name>SelcallPanel</name>
    <message>
        <source>Type the digits of the call (0-9, at most %1).</source>
        <translation>Tapez les chiffres de l&apos;appel (0-9, %1 au plus).</translation>
    </message>
    <message>
        <source>%1: %2 tones of %3 ms, %4 ms</source>
        <translation>%1 : %2 tonalités de %3 ms, %4 ms</translation>
    </message>
    <message>
        <source>Selective call</source>
        <translation>Appel sélectif</translation>
    </message>
    <message>
        <source>Close selective call</source>
        <translation>Fermer l&apos;appel sélectif</translation>
    </message>
    <message>
        <source>S&amp;tandard</source>
        <translation>&amp;Norme</translation>
    </message>
    <message>
        <source>Selective call standard</source>
        <translation>Norme d&apos;appel sélectif</translation>
    </message>
    <message>
        <source>&amp;Call</source>
        <translation>&amp;Appel</translation>
    </message>
    <message>
        <source>Call digits</source>
        <translation>Chiffres de l&apos;appel</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Envoyer</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêt</translation>
    </message>
    <message>
        <source>Stop call</source>
        <translation>Arrêter l&apos;appel</translation>
    </message>
    <message>
        <source>Send call</source>
        <translation>Envoyer l&apos;appel</translation>
    </message>
    <message>
        <source>P&amp;reamble</source>
        <translation>P&amp;réambule</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>Preamble: the first tone lengthened by</source>
        <translation>Préambule : premier ton allongé de</translation>
    </message>
</context>
<context>
    <name>SpinEdit</name>
    <message>
        <source>Up</source>
        <translation>Plus</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Moins</translation>
    </message>
</context>
<context>
    <name>SubTonePanel</name>
    <message>
        <source>Sub-tone</source>
        <translation>Sous-ton</translation>
    </message>
    <message>
        <source>Close sub-tone</source>
        <translation>Fermer le sous-ton</translation>
    </message>
    <message>
        <source>Su&amp;b-tone</source>
        <translation>Sous-&amp;ton</translation>
    </message>
    <message>
        <source>None</source>
        <comment>sub-tone</comment>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>%1 Hz</source>
        <translation>%1 Hz</translation>
    </message>
    <message>
        <source>&amp;Level</source>
        <translation>&amp;Niveau</translation>
    </message>
    <message>
        <source> dB</source>
        <translation> dB</translation>
    </message>
    <message>
        <source>Sub-tone level below the signal</source>
        <translation>Niveau du sous-ton sous le signal</translation>
    </message>
    <message>
        <source>below the signal</source>
        <translation>sous le signal</translation>
    </message>
    <message>
        <source>Squelch-tail &amp;turn-off</source>
        <translation>&amp;Coupure de fin de squelch</translation>
    </message>
    <message>
        <source>Runs under every tone, key, call and identification, from the first to the last; not under a CTCSS or DCS tone that is itself the signal.</source>
        <translation>Accompagne chaque tonalité, touche, appel et identification, du premier au dernier ; pas sous une tonalité CTCSS ou DCS qui est elle-même le signal.</translation>
    </message>
</context>
<context>
    <name>TransmitterDialog</name>
    <message>
        <source>None (VOX or by hand)</source>
        <translation>Aucune (VOX ou à la main)</translation>
    </message>
    <message>
        <source>rigctld</source>
        <translation>rigctld</translation>
    </message>
    <message>
        <source>Radio (CAT, Hamlib model)</source>
        <translation>Radio (CAT, modèle Hamlib)</translation>
    </message>
    <message>
        <source>Serial RTS</source>
        <translation>RTS série</translation>
    </message>
    <message>
        <source>Serial DTR</source>
        <translation>DTR série</translation>
    </message>
    <message>
        <source>Serial RTS, keyed low</source>
        <translation>RTS série, actif bas</translation>
    </message>
    <message>
        <source>Serial DTR, keyed low</source>
        <translation>DTR série, actif bas</translation>
    </message>
    <message>
        <source>CM108 GPIO</source>
        <translation>GPIO CM108</translation>
    </message>
    <message>
        <source>GPIO line</source>
        <translation>Ligne GPIO</translation>
    </message>
    <message>
        <source>GPIO line, keyed low</source>
        <translation>Ligne GPIO, active basse</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Hôte</translation>
    </message>
    <message>
        <source>Serial device</source>
        <translation>Périphérique série</translation>
    </message>
    <message>
        <source>hidraw device</source>
        <translation>Périphérique hidraw</translation>
    </message>
    <message>
        <source>e.g. %1</source>
        <translation>p. ex. %1</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Hamlib model</source>
        <translation>Modèle Hamlib</translation>
    </message>
    <message>
        <source>GPIO pin</source>
        <translation>Broche GPIO</translation>
    </message>
    <message>
        <source>Transmitter</source>
        <translation>Émetteur</translation>
    </message>
    <message>
        <source>&amp;Keying</source>
        <translation>&amp;Passage en émission</translation>
    </message>
    <message>
        <source>&amp;Device</source>
        <translation>&amp;Périphérique</translation>
    </message>
    <message>
        <source>&amp;Number</source>
        <translation>&amp;Numéro</translation>
    </message>
    <message>
        <source>Model&apos;s own</source>
        <translation>Celle du modèle</translation>
    </message>
    <message>
        <source>&amp;Baud rate</source>
        <translation>&amp;Débit (bauds)</translation>
    </message>
    <message>
        <source>Method text</source>
        <translation>Texte de la méthode</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>&amp;Lead-in</source>
        <translation>&amp;Avance</translation>
    </message>
    <message>
        <source>T&amp;ail</source>
        <translation>&amp;Retard</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>T&amp;ime-out</source>
        <translation>&amp;Temps limite</translation>
    </message>
    <message>
        <source>&amp;Test</source>
        <translation>&amp;Essai</translation>
    </message>
    <message>
        <source>Keys the transmitter for one second, with no tone</source>
        <translation>Passe en émission une seconde, sans tonalité</translation>
    </message>
    <message>
        <source>Test result</source>
        <translation>Résultat de l&apos;essai</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: a &quot;:&quot; in the device name would change its meaning</source>
        <translation>« %1 » : un « : » dans le nom du périphérique en changerait le sens</translation>
    </message>
    <message>
        <source>Not while a tone is on the air: stop it, then test.</source>
        <translation>Pas pendant qu&apos;une tonalité est émise : arrêtez-la, puis essayez.</translation>
    </message>
    <message>
        <source>Testing…</source>
        <translation>Essai…</translation>
    </message>
    <message>
        <source>OK: %1</source>
        <translation>OK : %1</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Échec : %1</translation>
    </message>
</context>
</TS>
